/*
 * Builds and paints the tour's callout card and the parts it is put together from. The card's
 * buttons drive the tour controller, while model signals, a new width or a changed chip flag lead
 * to one refresh that rereads the wording, measures the sentence and resizes the card. The wording
 * is worked out anew on each call from the step, the model and the controller, so the labels agree
 * with them only once a refresh has run. Speaking is a separate step: the text block reads out
 * whatever name the last refresh gave it.
 */
#include "app/tour/TourCards.h"

#include "app/tour/TourCopy.h"

#include "app/model/AppModel.h"
#include "app/model/PayloadRoute.h"
#include "app/style/ButtonKeys.h"
#include "app/style/DynamicColor.h"
#include "app/style/FocusRing.h"
#include "app/style/Palette.h"
#include "app/style/FontTable.h"
#include "app/style/HeroButton.h"
#include "app/style/KitAccessibility.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/SurfacePainter.h"
#include "app/style/ToneLabel.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

int wrappedHeight(const QString& text, const QFont& font, double width)
{
    // Breaks the text into lines without drawing it and adds up their heights. The sum is rounded
    // up, so 50.2 gives 51 and the last line keeps its full height.
    QTextLayout layout(text, font);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line needs its width before the next one is created, because the width decides where
        // the next line starts.
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(height));
}

QString keyName(Qt::Key key)
{
    // The native form gives the key the name this platform uses, so tooltips match the user's
    // keyboard.
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

// The dots of the steps: the current one wide, the ones before faded accent, the rest faint.
class TourDots final : public QWidget {
public:
    explicit TourDots(TourStep step, QWidget* parent = nullptr) : QWidget(parent), step_(step)
    {
        // One dot is 14 wide and the others 6, with gaps of 4 between them. Seven steps would give
        // 36 + 14 + 24 = 74. The width does not depend on which step is current, so the counter
        // beside the dots stays in place.
        setFixedSize(6 * (tourStepCount - 1) + 14 + 4 * (tourStepCount - 1), 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        double x = 0;
        const double y = (height() - 6) / 2.0;
        for (TourStep dot : allTourSteps) {
            const bool current = dot == step_;
            const double dotWidth = current ? 14 : 6;
            // Colours are resolved at each paint rather than kept, so a repaint picks up the
            // scheme the widget has by then.
            QColor fill = DynamicColor(PaletteColor::accentColor).resolved(this);
            if (rawValue(dot) < rawValue(step_))
                fill.setAlphaF(0.4F);
            else if (rawValue(dot) > rawValue(step_))
                fill = DynamicColor(PaletteColor::textSecondary).opacity(0.25).resolved(this);
            QPainterPath capsule;
            capsule.addRoundedRect(QRectF(x, y, dotWidth, 6), 3, 3);
            painter.fillPath(capsule, fill);
            x += dotWidth + 4;
        }
    }

private:
    TourStep step_;
};

}  // namespace

TourProgress::TourProgress(TourStep step, QWidget* trailing, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    setMinimumHeight(16);
    // The widgets are made without a parent. The row is already installed on this widget, so
    // adding them to it makes this widget their owner, and that goes for `trailing` too.
    row->addWidget(new TourDots(step), 0, Qt::AlignVCenter);
    auto* counter = new ToneLabel(TourCopy::counter(step), PaletteColor::textSecondary);
    counter->setFont(ostrel::font(FontRole::tourCounter));
    counter->setObjectName(QStringLiteral("tourCounter"));
    row->addWidget(counter, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (trailing != nullptr)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
}

TourKeyCap::TourKeyCap(QString label, QWidget* parent) : QWidget(parent), label_(std::move(label))
{
    // Clicks pass through the cap to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label never changes after construction, so the size is worked out once, here. It reads
    // `label_`, which is already set by then.
    setFixedSize(sizeHint());
}

QSize TourKeyCap::sizeHint() const
{
    // 40 by 36, wider for a word such as "Meta", with 2 points under it for the shadow.
    const QFontMetricsF metrics(ostrel::font(FontRole::tourKeyCap));
    // A label 33.2 wide becomes 34 + 20 = 54, while one 15 wide comes to 35 and is raised to 40.
    return {static_cast<int>(std::max(40.0, std::ceil(metrics.horizontalAdvance(label_)) + 20)), 38};
}

void TourKeyCap::setPressed(bool pressed)
{
    if (pressed_ == pressed)
        return;
    pressed_ = pressed;
    update();
}

void TourKeyCap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset puts the one-point border on whole pixels. The cap ends at 35.5 and its
    // shadow, 2 lower, at 37.5, which just fits the height of 38.
    QRectF cap(0.5, 0.5, width() - 1, 35);
    if (pressed_) {
        // 96 % about the centre, 1.5 points down.
        const QPointF centre = cap.center();
        // The centre is moved to the origin, scaled there and moved back 1.5 lower, so the cap
        // shrinks evenly instead of towards a corner. Its bottom edge then lies at 18 + 1.5 + 16.8
        // = 36.3, still inside the widget.
        painter.translate(centre.x(), centre.y() + 1.5);
        painter.scale(0.96, 0.96);
        painter.translate(-centre.x(), -centre.y());
    } else {
        QPainterPath shadow;
        // Painted before the cap, which then covers all of the shadow but the strip below it.
        shadow.addRoundedRect(cap.translated(0, 2), 8, 8);
        painter.fillPath(shadow, DynamicColor(PaletteColor::tourCardShadow).opacity(0.55).resolved(this));
    }
    QPainterPath shape;
    shape.addRoundedRect(cap, 8, 8);
    painter.fillPath(shape, DynamicColor(pressed_ ? PaletteColor::controlTrackStrong : PaletteColor::paperSheet).resolved(this));
    painter.setPen(QPen(DynamicColor(PaletteColor::panelBorder).resolved(this), 1));
    painter.drawPath(shape);
    painter.setFont(ostrel::font(FontRole::tourKeyCap));
    painter.setPen(DynamicColor(PaletteColor::textPrimary).resolved(this));
    // The label is drawn under the same transform as the cap, so the two sink together.
    painter.drawText(cap, Qt::AlignCenter, label_);
}

TourQuietLink::TourQuietLink(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setFont(ostrel::font(FontRole::detail));
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab like the card's other buttons: the tour ends from the keyboard too.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    ButtonKeys::install(*this);
}

QSize TourQuietLink::sizeHint() const
{
    // The label grown by 6 points on every side, so it is easier to hit.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 12, metrics.height() + 12};
}

void TourQuietLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(isDown() ? 0.6 : 1.0);
    painter.setPen(DynamicColor(hovering_ ? PaletteColor::textPrimary : PaletteColor::textSecondary).resolved(this));
    // Takes off the 6 points a side that sizeHint() adds. The two numbers have to change together,
    // or the label is cut or off its measure.
    painter.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignCenter, text());
}

void TourQuietLink::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TourQuietLink::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

namespace {

// The card's words, read as they are: a block of text that takes the keyboard so that its
// arrival is read, of no role a reader names.
QAccessibleInterface* tourTextFactory(const QString& className, QObject* object)
{
    // Qt hands over the class name with its namespace, so renaming or moving the class means
    // changing this string too. A null result leaves the object to other factories.
    if (className == QLatin1String("ostrel::TourTextBlock"))
        if (auto* block = qobject_cast<TourTextBlock*>(object))
            return new QAccessibleWidget(block, QAccessible::Client);
    return nullptr;
}

}  // namespace

TourTextBlock::TourTextBlock(QWidget* parent) : QWidget(parent)
{
    installAccessibleFactory(tourTextFactory);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(QString());
    renewAccessible(this);
}

TourTextBlock::~TourTextBlock()
{
    // The scheduled call holds a bare `this`, so it must not run once the block is gone.
    pending_.cancel();
}

void TourTextBlock::setSpoken(const QString& spoken)
{
    setAccessibleName(spoken);
}

void TourTextBlock::speakAfterDelay(Scheduler& scheduler, std::function<void(const QString&)> announce)
{
    // A second call replaces the first, so only the latest request is spoken. The words are read
    // when the delay ends, which means a refresh in between is heard with its new wording.
    pending_.cancel();
    pending_ = scheduler.schedule(focusDelay, [this, announce = std::move(announce)] { speakNow(announce); });
}

void TourTextBlock::speakNow(const std::function<void(const QString&)>& announce)
{
    // Asking for the focus does not ensure it arrives, so the outcome is tested below. An empty
    // `announce` is allowed and leaves the text unspoken.
    setFocus(Qt::OtherFocusReason);
    // The keyboard on the text (taken now, or handed over as the card came) is read out.
    if (hasFocus() && window()->isActiveWindow())
        return;
    if (announce)
        announce(accessibleName());
}

void paintTourCardFace(QPainter& painter, const QRectF& rect, qreal radius, const QWidget& card)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    QColor veil = DynamicColor(PaletteColor::paperSheet).resolved(&card);
    // This replaces whatever alpha the paper colour itself carries.
    veil.setAlphaF(TourTooltip::veilOpacity);
    // Saved and restored so that the antialiasing hint does not leak into what the caller paints
    // next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, veil);
    painter.restore();
}

void paintTourCardEdge(QPainter& painter, const QRectF& rect, qreal radius, const QWidget& card)
{
    SurfacePainter::paintInsideBorder(painter, rect, radius, DynamicColor(PaletteColor::cardEdge).resolved(&card), 1);
}

void TourTooltip::paintBackground(QPainter& painter, const QRectF& rect)
{
    // The glass has to come first, since painted later it would cover the paper face.
    GlassPanel::paintBackground(painter, rect);
    // The card stands over the header's text and the timeline.
    paintTourCardFace(painter, rect, cornerRadius, *this);
}

void TourTooltip::paintEdge(QPainter& painter, const QRectF& rect)
{
    paintTourCardEdge(painter, rect, cornerRadius, *this);
}

// The step is fixed for the card's life, so another step takes another card. The model and the
// tour are held by reference and must outlive it. The child widgets start without a parent and are
// adopted as their layouts take them in.
TourTooltip::TourTooltip(TourStep step, bool chipOnScreen, AppModel& model, TourController& tour, QWidget* parent)
    : GlassPanel(cornerRadius, parent), step_(step), chipOnScreen_(chipOnScreen), model_(model), tour_(tour),
      text_(new TourTextBlock), title_(new ToneLabel(QString(), PaletteColor::textPrimary)),
      sentence_(new ToneLabel(QString(), PaletteColor::textPrimary))
{
    setObjectName(QStringLiteral("tourCard"));
    setAccessibleName(QStringLiteral("Tour"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(0);

    auto* skip = new TourQuietLink(QStringLiteral("Skip tour"));
    skip->setToolTip(QStringLiteral("End the tour (") + keyName(Qt::Key_Escape) + QLatin1Char(')'));
    // Passing the card as context ends the connection with the card, so the captured `this` cannot
    // be used after it.
    connect(skip, &QAbstractButton::clicked, this, [this] { tour_.skip(); });
    stack->addWidget(new TourProgress(step, skip));

    // The intro, heading and sentence lie in the block's own layout, apart from the progress row
    // and the buttons, so that refresh() can size the words by themselves.
    auto* block = new QVBoxLayout(text_);
    block->setContentsMargins(0, 12, 0, 0);
    block->setSpacing(4);
    // The intro line is made once, here, and only where there is one for this step and audience. A
    // refresh changes the heading and the sentence but not this line.
    if (const std::optional<QString> intro = TourCopy::intro(step, tour.audience())) {
        auto* line = new ToneLabel(*intro, PaletteColor::textSecondary);
        line->setFont(ostrel::font(FontRole::tourIntro));
        line->setWordWrap(true);
        line->setContentsMargins(0, 0, 0, 4);
        block->addWidget(line);
    }
    title_->setFont(ostrel::font(FontRole::tourTitle));
    title_->setObjectName(QStringLiteral("tourTitle"));
    block->addWidget(title_);
    sentence_->setFont(ostrel::font(FontRole::body));
    sentence_->setWordWrap(true);
    sentence_->setObjectName(QStringLiteral("tourSentence"));
    block->addWidget(sentence_);
    stack->addWidget(text_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 14, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // The first step has nothing before it, so its card has no "Back" button.
    if (previousStep(step)) {
        auto* back = new SecondaryGlassButton(QStringLiteral("Back"), true);
        back->setToolTip(QStringLiteral("Back (\u2190)"));
        connect(back, &QAbstractButton::clicked, this, [this] { tour_.back(); });
        buttons->addWidget(back);
    }
    auto* next = new HeroButton(QStringLiteral("Next"), PaletteColor::accentColor, true);
    next->setObjectName(QStringLiteral("tourNext"));
    next->setToolTip(QStringLiteral("Next (") + keyName(Qt::Key_Return) + QStringLiteral(" or \u2192)"));
    connect(next, &QAbstractButton::clicked, this, [this] { tour_.next(); });
    buttons->addWidget(next);
    stack->addLayout(buttons);
    // Return on the card is "Next".
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Covers the main Return key and the keypad's Enter, while the keyboard is on the card or
        // anything inside it. The shortcut clicks the button instead of calling the tour, so key
        // and mouse take the same path.
        auto* shortcut = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, next, &QAbstractButton::click);
    }

    // The widget is wider than its face by its own contents margins: with 20 on each side, a face
    // of 300 would make a widget of 340.
    setFixedWidth(faceWidth_ + contentsMargins().left() + contentsMargins().right());
    // The meter and the selected prompt decide between saving and copying, and the target gives
    // the heading its name. A further input to the wording needs its signal added here.
    for (auto signal : {&AppModel::meterChanged, &AppModel::selectedPromptChanged, &AppModel::targetChanged})
        connect(&model_, signal, this, &TourTooltip::refresh);
    // Comes last because it measures with the fonts, labels and layouts set up above.
    refresh();
}

bool TourTooltip::focusNextPrevChild(bool next)
{
    // The panel's own handling is asked only when the ring did not move the focus.
    return FocusRing::move(*this, next) || GlassPanel::focusNextPrevChild(next);
}

void TourTooltip::setCardWidth(int width)
{
    if (width == faceWidth_)
        return;
    faceWidth_ = width;
    setFixedWidth(faceWidth_ + contentsMargins().left() + contentsMargins().right());
    // A new width breaks the sentence into other lines, so its height has to be measured again.
    refresh();
}

void TourTooltip::setChipOnScreen(bool chipOnScreen)
{
    if (chipOnScreen_ == chipOnScreen)
        return;
    chipOnScreen_ = chipOnScreen;
    refresh();
}

bool TourTooltip::heroIsSave() const
{
    // Without a meter the answer is false and the card speaks of copying. With one, any route
    // other than `fits` counts as saving.
    return model_.meter().has_value() && payloadRoute(model_.meter(), model_.selectedPrompt()) != PayloadRoute::fits;
}

QString TourTooltip::title() const
{
    return TourCopy::title(step_, heroIsSave(), QString::fromStdString(model_.target().name));
}

QString TourTooltip::sentence() const
{
    // A const method can take this non-const reference because `tour_` is itself a reference, and
    // constness does not reach through it.
    TourController::QuickCopy& quickCopy = tour_.quickCopy();
    return TourCopy::sentence(step_, chipOnScreen_, heroIsSave(), quickCopy);
}

QString TourTooltip::spoken() const
{
    // Uses the same title() and sentence() as the labels, so what is heard matches what is shown.
    return TourCopy::spoken(TourCopy::intro(step_, tour_.audience()), title(), step_, sentence());
}

void TourTooltip::refresh()
{
    // The texts are set before anything is measured, since the height below is taken from the
    // label's new text.
    title_->setText(title());
    sentence_->setText(sentence());
    // The sentence is never cut: it takes the lines it needs at the card's width. Measured
    // as it is drawn, where no-break spaces hold words together.
    const int lines = wrappedHeight(sentence_->text(), sentence_->font(), faceWidth_ - 32);
    sentence_->setMinimumHeight(lines);
    // Swaps the sentence's hinted height for the measured one and adds the top margin. With a
    // margin of 12, a block hint of 90, a sentence hint of 34 and 51 measured, this gives 12 + 90
    // - 34 + 51 = 119.
    text_->setMinimumHeight(text_->layout()->contentsMargins().top() + text_->sizeHint().height() - sentence_->sizeHint().height() + lines);
    text_->setSpoken(spoken());
    // The text block's own layout keeps its measure until told.
    text_->layout()->invalidate();
    // Both layouts must drop their old measure before adjustSize() asks for the new one. The width
    // is fixed, so only the height can change.
    layout()->invalidate();
    adjustSize();
}

}  // namespace ostrel
