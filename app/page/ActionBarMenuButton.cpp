/*
 * Shows a symbol, an optional title and a chevron in a glass capsule, and pops up a menu on click.
 * The full title is kept apart from the button's text: setLabel and setIconOnly change the former
 * or the mode, and applyTitle derives the shown text from both. Sizing and painting then work from
 * that shown text, while fullWidth works from the full title.
 */
#include "app/page/ActionBarMenuButton.h"

#include "app/style/CapsuleMetrics.h"
#include "app/style/Color.h"
#include "app/style/PopupMenu.h"
#include "app/style/Symbols.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace ostrel {

namespace {

// The menu button's symbol, the room after it and its chevron.
constexpr int menuSymbolSize = 14;
constexpr int menuGap = 6;
constexpr int chevronSize = 10;

}  // namespace

ActionBarMenuButton::ActionBarMenuButton(QMenu* menu, QWidget* parent)
    : SecondaryGlassButton(QString(), false, parent), menu_(menu)
{
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &ActionBarMenuButton::openMenu);
}

void ActionBarMenuButton::setLabel(const QString& title, const QString& symbol, int maxTitleWidth)
{
    // An unchanged label returns here, so repeated calls cause no new layout or repaint.
    if (title == title_ && symbol == symbol_ && maxTitleWidth == maxTitleWidth_)
        return;
    title_ = title;
    symbol_ = symbol;
    maxTitleWidth_ = maxTitleWidth;
    setAccessibleName(title_);
    applyTitle();
}

void ActionBarMenuButton::setIconOnly(bool iconOnly)
{
    if (iconOnly == iconOnly_)
        return;
    iconOnly_ = iconOnly;
    applyTitle();
}

int ActionBarMenuButton::fullWidth() const
{
    const CapsuleMetrics& metrics = CapsuleMetrics::of(compact());
    const QMargins room = CapsuleMetrics::shadowRoom();
    // Measured from the stored title and not from text(), so the answer stays the same while the
    // button is icon-only.
    double label = QFontMetricsF(labelFont()).horizontalAdvance(title_);
    if (maxTitleWidth_ > 0)
        label = std::min(label, static_cast<double>(maxTitleWidth_));
    // For a label 80.3 wide this is 81 + 14 + 12 + 10 = 117, plus the insets and the shadow's
    // room. The symbol, gaps and chevron must add up to what accessoryWidth returns with a title
    // shown.
    return static_cast<int>(std::ceil(label)) + menuSymbolSize + 2 * menuGap + chevronSize + 2 * metrics.horizontalInset +
           room.left() + room.right();
}

void ActionBarMenuButton::applyTitle()
{
    // The shown title is the button's text, so the capsule sizes itself to it.
    QString shown;
    if (!iconOnly_) {
        // A width of 0 means no limit, and the title is then shown uncut.
        shown = maxTitleWidth_ > 0 ? QFontMetricsF(labelFont()).elidedText(title_, Qt::ElideRight, maxTitleWidth_)
                                   : title_;
    }
    setText(shown);
    updateGeometry();
    update();
}

int ActionBarMenuButton::accessoryWidth() const
{
    // 36 with a title, 30 without: an empty text drops the gap between symbol and title, just as
    // paintLabel skips it.
    return menuSymbolSize + (text().isEmpty() ? 0 : menuGap) + menuGap + chevronSize;
}

void ActionBarMenuButton::paintLabel(QPainter& painter, const QRectF& capsule, const QColor& color)
{
    const QFont font = labelFont();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    const double total = textWidth + accessoryWidth();
    // `left` moves along the row as parts are drawn. With the centre at 100 and text 64 wide the
    // total is 100, so the symbol starts at 50, the text at 70 and the chevron at 140.
    double left = capsule.center().x() - total / 2;
    const QRectF symbolRect(left, capsule.center().y() - menuSymbolSize / 2.0, menuSymbolSize, menuSymbolSize);
    // "saved" is a marker, not a symbol name: it is swapped for the check here and ignores the
    // label colour passed in.
    if (symbol_ == QLatin1String("saved"))
        Symbols::paint(painter, symbolRect, QStringLiteral("checkmark"), Color::success().resolved(this));
    else
        Symbols::paint(painter, symbolRect, symbol_, color);
    left += menuSymbolSize;
    if (!text().isEmpty()) {
        left += menuGap;
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRectF(left, capsule.top(), textWidth, capsule.height()), Qt::AlignCenter, text());
        left += textWidth;
    }
    left += menuGap;
    const QRectF chevron(left, capsule.center().y() - chevronSize / 2.0, chevronSize, chevronSize);
    Symbols::paint(painter, chevron, Symbols::chevronDown, color.lighter(110));
}

void ActionBarMenuButton::openMenu()
{
    if (menu_ == nullptr)
        return;
    // The click has already released the button, so it is pressed again by hand to look held while
    // the menu is open.
    setDown(true);
    // The bar sits at the window's foot: the menu opens upwards when it does not fit below.
    const QRectF capsule = capsuleRect();
    // Polished first, so that the size hint below is taken with the menu's style applied.
    menu_->ensurePolished();
    const QSize menuSize = menu_->sizeHint();
    QPoint below = mapToGlobal(capsule.bottomLeft().toPoint());
    QPoint above = mapToGlobal(capsule.topLeft().toPoint()) - QPoint(0, menuSize.height());
    const QRect screen = this->screen() != nullptr ? this->screen()->availableGeometry() : QRect();
    // With the capsule's foot at 1000, a menu 200 high and the screen ending at 1079, 1200 is too
    // far and the menu opens above. Without a known screen it opens below.
    const bool fitsBelow = screen.isNull() || below.y() + menuSize.height() <= screen.bottom();
    // Single-shot, because each opening connects anew; lasting connections would pile up.
    connect(menu_, &QMenu::aboutToHide, this, [this] { setDown(false); }, Qt::SingleShotConnection);
    menu_->popup(fitsBelow ? below : above);
    // On the current choice, so that a screen reader says where the keyboard is at once.
    PopupMenu::standOnCurrent(*menu_);
}

}  // namespace ostrel
