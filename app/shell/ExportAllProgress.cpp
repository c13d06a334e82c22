// The progress and summary screens of the Export All sheet, and the copper bar.

#include "app/shell/ExportAllScreens.h"
#include "app/shell/ExportAllTexts.h"
#include "app/platform/QtStrings.h"

#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/FontTable.h"
#include "app/style/HeroButton.h"
#include "app/style/KitScrollBar.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/RollingNumber.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/SetupCard.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// The bar is one element: its name and its value in whole percent, as text and as the value
// screen readers follow (Qt passes on a value change only for an element with a value).
class CopperAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CopperAccessible(CopperProgress* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar), bar_(bar) {}

    // The object has two bases and the result is an untyped pointer, so the cast to the value
    // interface is needed: a bare this would point at the wrong part of the object.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // Reads the fraction last set, not the animated one, so a screen reader hears the real
    // progress while the fill is still moving. A fraction of 0.426 gives 43, and anything above 1
    // gives 100.
    QVariant currentValue() const override { return std::round(std::clamp(bar_->fraction(), 0.0, 1.0) * 100); }
    // The bar only reports: a value set from outside is ignored.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 1.0; }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return QStringLiteral("Export progress");
        if (kind == QAccessible::Value)
            return QString::fromStdString(ExportAllTexts::percentValue(bar_->fraction()));
        return {};
    }
    int childCount() const override { return 0; }

private:
    CopperProgress* bar_;
};

QAccessibleInterface* copperFactory(const QString& className, QObject* object)
{
    // Qt calls installed factories with class names from the object's metaobject, which include
    // the namespace. A match makes the cast below valid; null leaves other classes to other
    // factories.
    if (className == QLatin1String("ostrel::CopperProgress"))
        return new CopperAccessible(static_cast<CopperProgress*>(object));
    return nullptr;
}

class WarningSymbol : public QWidget {
public:
    WarningSymbol() { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()), QStringLiteral("exclamationmark.triangle.fill"),
                       Color::meterOver().resolved(this));
    }
};

}  // namespace

CopperProgress::CopperProgress(QWidget* parent) : QWidget(parent), shown_(new MotionValue(0.0, this))
{
    // A static local runs its initialiser once, at the first bar made, so the factory is installed
    // a single time however many bars follow.
    static const bool installed = [] {
        QAccessible::installFactory(copperFactory);
        return true;
    }();
    (void)installed;
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(shown_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
}

void CopperProgress::setFraction(double fraction)
{
    // The starting fraction is 0, so a first call with 0 ends here and sends screen readers
    // nothing.
    if (fraction == fraction_)
        return;
    fraction_ = fraction;
    // Only the fill is clamped. fraction_ keeps the value as given, so 1.2 is stored as 1.2 while
    // the bar fills to 1.
    shown_->moveTo(std::clamp(fraction, 0.0, 1.0), Motion::forChange(Motion::settle()));
    // Screen readers are sent the value a step at a time: a change for every step of a run
    // floods them, and they drop what comes next.
    const int percent = ExportAllTexts::spokenStep(fraction);
    // Several fractions share one spoken step, and only the first of them is sent. The optional is
    // empty at the start, so the first fraction to get this far is always told.
    if (toldPercent_ == percent)
        return;
    toldPercent_ = percent;
    QAccessibleValueChangeEvent event(this, percent);
    QAccessible::updateAccessibility(&event);
}

void CopperProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::meterTrack().resolved(this));
    painter.drawRoundedRect(track, radius, radius);
    const qreal f = std::clamp(shown_->value().toDouble(), 0.0, 1.0);
    // The fill is at least as wide as the bar is high, so its round ends keep their shape: on a
    // track of 200, 0.02 gives 4 and is raised to 8, while 0.5 gives 100.
    const qreal fill = std::max<qreal>(8, track.width() * f);
    const QColor accent = Color::brandAccent().resolved(this);
    QColor start = accent;
    start.setAlphaF(0.75);
    // The gradient spans the filled part and not the track, so the leading end has the full accent
    // at any progress.
    QLinearGradient gradient(track.topLeft(), QPointF(track.left() + fill, track.top()));
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, accent);
    painter.setBrush(gradient);
    // The minimum matters on a track narrower than 8, where the stub would otherwise run past its
    // end.
    painter.drawRoundedRect(QRectF(track.left(), track.top(), std::min(fill, track.width()), track.height()), radius,
                            radius);
}

// The heading is fixed for the whole run, so it is not kept. The bar, the count and the button
// are, because setProgress() and stop() change them.
ProgressSheet::ProgressSheet(BulkExportDriver& driver, int64_t done, int64_t total, QWidget* parent)
    : ExportAllScreen(parent), driver_(driver), bar_(new CopperProgress),
      count_(new RollingNumber(Color::textSecondary())), cancel_(new SecondaryGlassButton(QStringLiteral("Cancel")))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SheetHeading(QStringLiteral("Distilling your archive\u2026"),
                                       QStringLiteral("Ostrel writes one file per conversation.")));
    layout->addSpacing(20);
    auto* card = new SetupCard(false);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 14);
    cardLayout->setSpacing(8);
    cardLayout->addWidget(bar_);
    count_->setFont(ostrel::font(FontRole::detail));
    cardLayout->addWidget(count_);
    layout->addWidget(card);
    layout->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    connect(cancel_, &QAbstractButton::clicked, this, &ProgressSheet::stop);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    // The first figures go through the same path as later ones, so the count has its text and
    // spoken name before the sheet shows.
    setProgress(done, total);
}

void ProgressSheet::setProgress(int64_t done, int64_t total)
{
    const double fraction = ExportAllTexts::progressFraction(done, total);
    bar_->setFraction(fraction);
    const QString count = qtString(ExportAllTexts::progressCount(done, total));
    // The count reaches screen readers at the bar's pace, a step at a time (its name set, the
    // label's own text changes send them nothing): one change for each conversation floods
    // them, and the summary's announcement is dropped with the flood.
    const int percent = ExportAllTexts::spokenStep(fraction);
    // Empty before the first call, so the name is set at once even when nothing is done yet. After
    // that it changes only with the spoken step.
    if (toldPercent_ != percent) {
        toldPercent_ = percent;
        count_->setAccessibleName(count);
    }
    // The visible count rolls on every call, whether or not the spoken name was changed.
    count_->roll(count);
}

QString ProgressSheet::countText() const
{
    return count_->text();
}

void ProgressSheet::stop()
{
    // Cancel and escape() both lead here, and the driver must be asked only once. The flag is not
    // cleared again: a run being stopped cannot be resumed from this sheet.
    if (stopping_)
        return;
    // The run sees the request before its next conversation and ends in a stopped summary.
    stopping_ = true;
    cancel_->setText(QStringLiteral("Stopping\u2026"));
    cancel_->setEnabled(false);
    // The new text has another width, so the layout is told to ask the button for its size again.
    cancel_->updateGeometry();
    driver_.stop();
}

void ProgressSheet::escape()
{
    stop();
}

// The view is built once from a finished summary and has no way to update it. What the buttons
// need later is copied into their handlers, as neither the summary nor the hooks can be relied on
// after the constructor returns.
SummaryView::SummaryView(BulkExportDriver& driver, BulkExportDriver::Summary summary,
                         const BulkExportSheet::Hooks& hooks, QWidget* parent)
    : ExportAllScreen(parent), driver_(driver)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SheetHeading(qtString(ExportAllTexts::summaryHeadline(summary)),
                                       qtString(ExportAllTexts::summaryLine(summary))));
    // Headline and line are joined by a full stop and a space, so that they are read as separate
    // sentences.
    spoken_ = qtString(ExportAllTexts::summaryHeadline(summary)) + QStringLiteral(". ") +
              qtString(ExportAllTexts::summaryLine(summary));
    // Without failures there is no card, and the buttons follow the heading after the 24 below.
    if (!summary.failures.empty()) {
        layout->addSpacing(20);
        auto* card = new SetupCard(false);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(16, 14, 16, 14);
        cardLayout->setSpacing(6);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        titleRow->addWidget(new WarningSymbol);
        auto* title = new ToneLabel(qtString(ExportAllTexts::failuresTitle(static_cast<int64_t>(summary.failures.size()))),
                                    ControlColors::overInk());
        title->setFont(ostrel::font(FontRole::headline));
        titleRow->addWidget(title, 1);
        cardLayout->addLayout(titleRow);
        auto* list = new QWidget;
        auto* lines = new QVBoxLayout(list);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        for (const std::string& line : ExportAllTexts::failureLines(summary)) {
            auto* label = new ToneLabel(qtString(line), Color::textSecondary());
            label->setFont(ostrel::font(FontRole::detail));
            label->setWordWrap(true);
            lines->addWidget(label);
        }
        // Takes up any spare height, so a short list keeps its lines together at the top.
        lines->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Without its own fill the viewport lets the card behind it show through.
        scroll->viewport()->setAutoFillBackground(false);
        KitScrollBar::install(*scroll);
        scroll->setWidget(list);
        // Only now: a scroll area fills the background of the widget it is given.
        list->setAutoFillBackground(false);
        // The 32 is the card's left and right margins of 16. The width is fixed because the lines
        // wrap and horizontal scrolling is off: a wider list would be cut at the edge.
        list->setFixedWidth(BulkExportSheet::width - 64 - 32 - 12);
        scroll->setFixedHeight(std::min(110, list->sizeHint().height()));
        cardLayout->addWidget(scroll);
        layout->addWidget(card);
    }
    layout->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (ExportAllTexts::showsReveal(summary)) {
        auto* reveal = new SecondaryGlassButton(QString::fromStdString(ExportAllTexts::revealTitle()));
        // Hook and folder are captured by value, since the click comes long after the
        // constructor's arguments are gone. An empty hook falls back to the file manager.
        connect(reveal, &QAbstractButton::clicked, this, [reveal = hooks.reveal, folder = summary.folder] {
            if (reveal)
                reveal(folder);
            else
                revealInFileManager(folder);
        });
        buttons->addWidget(reveal);
    }
    auto* done = new HeroButton(QStringLiteral("Done"), Color::brandAccent());
    connect(done, &QAbstractButton::clicked, this, &SummaryView::accept);
    buttons->addWidget(done);
    layout->addLayout(buttons);

    // dripped_ records that the summary calls for the drip, even when no hook is given. The hook
    // itself runs from the event loop, after construction is over, and is dropped if the view is
    // destroyed first.
    if (ExportAllTexts::playsDrip(summary)) {
        dripped_ = true;
        if (hooks.drip)
            QTimer::singleShot(0, this, hooks.drip);
    }
}

void SummaryView::escape()
{
    driver_.dismiss();
}

void SummaryView::accept()
{
    // The run is over by now, so accepting and escaping come to the same thing: the driver closes
    // the flow.
    driver_.dismiss();
}

}  // namespace ostrel
