/*
 * Lays out the What's New sheet as one column of badge, heading, card of items and two buttons,
 * and reports the user's choice to the model. The constructor builds everything with empty gaps;
 * setTight() then supplies the spacing, and fitRoom() picks between the roomy and tight measures
 * when it is told the room there is. Buttons and keys end in the same two methods, notNow() and
 * showMeAround().
 */
#include "app/tour/WhatsNewSheet.h"

#include "app/style/KitAccessibility.h"

#include "app/model/AppModel.h"
#include "app/setup/SetupStagger.h"
#include "app/style/Color.h"
#include "app/style/DynamicColor.h"
#include "app/style/FontTable.h"
#include "app/style/HeroButton.h"
#include "app/style/Palette.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/SetupCard.h"
#include "app/style/SheetRoom.h"
#include "app/style/SurfacePainter.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// The sheet's measures, roomy and tight.
struct SheetMeasures {
    QMargins margins;
    int underBadge;
    int underHeading;
    int underCard;
    int cardPadding;
    int rowGap;
};
// The values after the margins follow the fields' order. The tight set has no gap under the badge
// because the badge is hidden there.
constexpr SheetMeasures roomyMeasures{{36, 36, 36, 28}, 16, 24, 24, 20, 16};
constexpr SheetMeasures tightMeasures{{32, 24, 32, 20}, 0, 16, 16, 16, 10};

// A symbol on a disc of the accent colour at 12 %.
class SymbolDisc : public QWidget {
public:
    SymbolDisc(QString symbol, int side, int glyph) : symbol_(std::move(symbol)), glyph_(glyph)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::brandAccent().opacity(0.12).resolved(this));
        painter.drawEllipse(QRectF(rect()));
        // Centres the glyph: a 14 point glyph on a 32 point disc leaves 9 points on each side.
        const QRectF box((width() - glyph_) / 2.0, (height() - glyph_) / 2.0, glyph_, glyph_);
        Symbols::paint(painter, box, symbol_, Color::brandAccent().resolved(this));
    }

private:
    QString symbol_;
    int glyph_;
};

// A row is one text to a screen reader, its title and detail together: read out of the sheet
// as it opens, a short title ("Undo") would otherwise be passed over and its detail left alone.
class SpokenRow : public QAccessibleWidget {
public:
    explicit SpokenRow(QWidget* row) : QAccessibleWidget(row, QAccessible::StaticText) {}

    // Reporting no children keeps the row's two labels from being offered again beside the row's
    // own name, which already holds both texts.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    static constexpr const char* rowName = "whatsNewRow";
};

// Qt asks an installed factory about objects of every kind, so anything but a row gets null, which
// leaves it to the other factories and Qt's own.
QAccessibleInterface* rowAccessible(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget != nullptr && widget->objectName() == QLatin1String(SpokenRow::rowName))
        return new SpokenRow(widget);
    return nullptr;
}

QWidget* makeRow(const WhatsNewItem& item)
{
    // The static's initialiser runs once, so the factory is installed with the first row and not
    // again for each one.
    static const bool installed = [] {
        QAccessible::installFactory(rowAccessible);
        return true;
    }();
    (void)installed;
    auto* row = new QWidget;
    // The factory knows a row by this name, so it has to be set before the row's interface is
    // made.
    row->setObjectName(QLatin1String(SpokenRow::rowName));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new SymbolDisc(item.symbol, 32, 14), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 1, 0, 0);
    texts->setSpacing(2);
    auto* title = new QLabel(item.title);
    title->setFont(ostrel::font(FontRole::headline));
    texts->addWidget(title);
    auto* detail = new ToneLabel(item.detail, Color::textSecondary());
    detail->setFont(ostrel::font(FontRole::detail));
    detail->setWordWrap(true);
    texts->addWidget(detail);
    // The stretch gives the texts all the width beside the disc, which the wrapping detail needs.
    layout->addLayout(texts, 1);
    // One element for a screen reader, both texts in it.
    row->setAccessibleName(item.title + QStringLiteral(", ") + item.detail);
    renewAccessible(row);
    return row;
}

}  // namespace

WhatsNewSheet::WhatsNewSheet(AppModel& model, std::vector<WhatsNewItem> items, std::function<void()> startTour,
                             QWidget* parent)
    : QWidget(parent), model_(model), startTour_(std::move(startTour))
{
    setObjectName(QStringLiteral("whatsNewSheet"));
    setAccessibleName(QString::fromUtf8(WhatsNew::title));
    markAsDialog(this);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column_ = column;
    column->setSpacing(0);
    // Adds an empty spacer and remembers it for setTight(). The column owns the spacers. The
    // number of calls must match the three gap sizes listed there, in the same order from top to
    // bottom.
    const auto gap = [this, column] {
        gaps_.push_back(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
        column->addItem(gaps_.back());
    };

    auto* badge = new SymbolDisc(QStringLiteral("sparkles"), 52, 22);
    badge_ = badge;
    column->addWidget(badge, 0, Qt::AlignHCenter);
    SetupStagger::enter(badge, 0);
    gap();

    auto* heading = new QWidget;
    auto* headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(0, 0, 0, 0);
    headingColumn->setSpacing(8);
    auto* title = new QLabel(QString::fromUtf8(WhatsNew::title));
    title->setObjectName(QStringLiteral("whatsNewTitle"));
    title->setFont(ostrel::font(FontRole::whatsNewTitle));
    title->setAlignment(Qt::AlignCenter);
    // The sheet's name, and its heading.
    markAsHeading(title);
    headingColumn->addWidget(title);
    auto* subtitle = new ToneLabel(QString::fromUtf8(WhatsNew::subtitle), Color::textSecondary());
    subtitle->setFont(ostrel::font(FontRole::whatsNewSubtitle));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    headingColumn->addWidget(subtitle);
    column->addWidget(heading);
    SetupStagger::enter(heading, 1);
    gap();

    auto* card = new SetupCard(false);
    auto* rows = new QVBoxLayout(card);
    rows_ = rows;
    for (size_t i = 0; i < items.size(); ++i) {
        QWidget* row = makeRow(items[i]);
        rows->addWidget(row);
        // The badge enters at place 0 and the heading at 1, so rows start at 2. The cap lets later
        // rows enter together: the fourth and fifth both get 5.
        SetupStagger::enter(row, std::min(static_cast<int>(i) + 2, 5));
    }
    column->addWidget(card);
    gap();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Equal stretches on both sides keep the pair of buttons centred.
    buttons->addStretch(1);
    auto* notNow = new SecondaryGlassButton(QStringLiteral("Not Now"));
    notNow->setObjectName(QStringLiteral("whatsNewNotNow"));
    auto* showMe = new HeroButton(QStringLiteral("Show Me Around"), Color::brandAccent());
    showMe->setObjectName(QStringLiteral("whatsNewShowMeAround"));
    notNow_ = notNow;
    showMe_ = showMe;
    buttons->addWidget(notNow);
    buttons->addWidget(showMe);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(notNow, &QAbstractButton::clicked, this, &WhatsNewSheet::notNow);
    connect(showMe, &QAbstractButton::clicked, this, &WhatsNewSheet::showMeAround);
    setFocusPolicy(Qt::StrongFocus);
    // Starting from the opposite state gets past the early return in setTight(), so the first call
    // really sets margins, gaps and row spacing.
    tight_ = true;
    setTight(false);
    // Made last, since fitRoom() measures the finished column and uses the gaps, rows and badge.
    new SheetRoom(*this, [this](int room) { fitRoom(room); });
}

void WhatsNewSheet::setTight(bool tight)
{
    if (tight == tight_)
        return;
    tight_ = tight;
    const SheetMeasures& measures = tight ? tightMeasures : roomyMeasures;
    column_->setContentsMargins(measures.margins);
    // Listed in the order the constructor added the gaps, as the index pairs each size with its
    // spacer.
    const int gaps[] = {measures.underBadge, measures.underHeading, measures.underCard};
    for (size_t i = 0; i < gaps_.size(); ++i)
        gaps_[i]->changeSize(0, gaps[i], QSizePolicy::Minimum, QSizePolicy::Fixed);
    rows_->setContentsMargins(measures.cardPadding, measures.cardPadding, measures.cardPadding, measures.cardPadding);
    rows_->setSpacing(measures.rowGap);
    // The badge is an ornament: a short window keeps the words and the buttons instead.
    badge_->setVisible(!tight);
    // A spacer's changeSize() does not tell its layout, so the cached sizes must be dropped by
    // hand before the sheet's new height can be asked for.
    column_->invalidate();
    updateGeometry();
}

// Roomy is tried first each time, so a sheet that was tightened opens up again when the window
// grows. The height is asked for at the fixed width because the wrapped texts depend on it: a
// roomy sheet needing 620 in a room of 600 turns tight. The tight height is not measured in turn.
void WhatsNewSheet::fitRoom(int room)
{
    setTight(false);
    if (heightForWidth(width) > room)
        setTight(true);
}

void WhatsNewSheet::notNow()
{
    model_.dismissWhatsNew(false);
}

// The model is told of the dismissal before the tour is started. Without a callback only the
// dismissal happens.
void WhatsNewSheet::showMeAround()
{
    model_.dismissWhatsNew(true);
    if (startTour_)
        startTour_();
}

// Keys come here when the focused child leaves them unhandled, or when the sheet itself has the
// focus. Both Return and the keypad's Enter accept; other keys go to the base class so that
// parents can still see them.
void WhatsNewSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        notNow();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        showMeAround();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WhatsNewSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focus goes to the sheet and not to a button, so Escape and Return reach keyPressEvent() as
    // soon as it shows.
    setFocus(Qt::OtherFocusReason);
}

void WhatsNewSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::windowBackground().resolved(this));
    // The fill and the border below use the same radius of 12, so the edge follows the corners;
    // the corners outside it are left unpainted.
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    // Its edge shows against the dimmed window also where the sheet's paper is the window's.
    SurfacePainter::paintInsideBorder(painter, QRectF(rect()), 12, DynamicColor(PaletteColor::cardEdge).resolved(this), 1);
}

}  // namespace ostrel
