/*
 * Replaces the stock tab drawing with a custom one: tabSizeHint decides the room for each tab, and
 * paintEvent draws background, symbol, title and focus ring inside it. Selection, keyboard
 * handling and tab data stay with QTabBar. Both methods use the widget's font, so the measured
 * width matches the title that is drawn.
 */
#include "app/shell/SettingsTabBar.h"

#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/FontTable.h"

#include <QCursor>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int symbolSize = 16;
constexpr int tabHeight = 50;
constexpr int tabMinimumWidth = 76;
constexpr int sidePadding = 14;
constexpr qreal radius = 8;

}  // namespace

SettingsTabBar::SettingsTabBar(QWidget* parent) : QTabBar(parent)
{
    // The base line is turned off because paintEvent draws the whole bar. Hover and mouse tracking
    // report the pointer with no button held, which the wash under it relies on.
    setDrawBase(false);
    setExpanding(false);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFont(ostrel::font(FontRole::caption));
}

QSize SettingsTabBar::tabSizeHint(int index) const
{
    const int text = QFontMetrics(font()).horizontalAdvance(tabText(index));
    // A 40-wide title needs 40 + 28 = 68 and is raised to 76; a 90-wide one gets 118.
    return {std::max(tabMinimumWidth, text + 2 * sidePadding), tabHeight};
}

void SettingsTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = Color::brandAccent().resolved(this);
    // A paint event carries no pointer position, so the cursor is asked for and mapped into the
    // bar.
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    for (int i = 0; i < count(); ++i) {
        const QRectF cell = QRectF(tabRect(i)).adjusted(3, 4, -3, -4);
        const bool chosen = i == currentIndex();
        if (chosen) {
            painter.setPen(QPen(ControlColors::accentOutline().opacity(0.55).resolved(this), 1));
            painter.setBrush(Color::rowSelectionFill().resolved(this));
            // The half-pixel inset centres the 1-wide outline on pixel middles, which keeps it
            // crisp under antialiasing.
            painter.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        } else if (underMouse() && tabRect(i).contains(pointer)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Color::textPrimary().opacity(0.06).resolved(this));
            painter.drawRoundedRect(cell, radius, radius);
        }
        const QRect symbol(static_cast<int>(cell.center().x()) - symbolSize / 2, static_cast<int>(cell.top()) + 5,
                           symbolSize, symbolSize);
        tabIcon(i).paint(&painter, symbol);
        painter.setPen(chosen ? Color::textPrimary().resolved(this) : Color::textSecondary().resolved(this));
        painter.setFont(font());
        // In a 50-high tab at y 0 the cell runs from 4 to 46 and the symbol starts at 9.
        // QRect::bottom() is the last row inside, 24, so the title starts at 27 and has 19 of
        // height.
        const QRectF title(cell.left(), symbol.bottom() + 3, cell.width(), cell.bottom() - symbol.bottom() - 3);
        painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop, tabText(i));
        if (chosen && hasFocus()) {
            // Without clearing the brush, the ring would be filled over the symbol and title
            // already drawn. Its radius grows by the same 1.5 as its distance, so the corners stay
            // parallel to the capsule.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(accent, 1.5));
            painter.drawRoundedRect(cell.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
        }
    }
}

}  // namespace ostrel
