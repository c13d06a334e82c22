/*
 * Draws the indicator of a check box or radio button in the kit's own colours. follow() hands the
 * button a new proxy style, which catches the two indicator primitives and passes the others on to
 * the base style. The colours are worked out at each draw from the widget's scheme, so the style
 * keeps no state and a changed scheme needs only a repaint.
 */
#include "app/style/KitCheckBox.h"

#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/ControlColors.h"
#include "app/style/OwnedStyle.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QProxyStyle>
#include <QStyleOption>

namespace ostrel::KitCheckBox {

namespace {

constexpr qreal corner = 3;

// The desktop style, with the indicator drawn by the kit; the label, the focus ring and the
// metrics stay the desktop style's.
class IndicatorStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const ColorScheme scheme = colorSchemeOf(widget);
        // A partly checked box counts as on: it takes the accent fill and edge like a checked one,
        // and differs only in its mark.
        const bool on = (option->state & (State_On | State_NoChange)) != 0;
        const bool enabled = (option->state & State_Enabled) != 0;
        const QColor fill = ControlColors::underWhiteLabel(Color::brandAccent().resolved(scheme));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Multiplied into the opacity the painter came with, so a button that is already fading
        // stays in step; restore() puts the old value back.
        if (!enabled)
            painter->setOpacity(painter->opacity() * ControlColors::disabledOpacity);
        // Half a pixel in on each side centres the one-pixel edge on whole pixels: a rect from 0
        // to 16 gives a box from 0.5 to 15.5, whose stroke covers exactly 0 to 16.
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor edge = on ? ControlColors::accentOutline().resolved(scheme) : ControlColors::outline().resolved(scheme);
        painter->setPen(QPen(edge, 1));
        painter->setBrush(on ? fill : Color::panelBackground().resolved(scheme));
        if (element == PE_IndicatorRadioButton) {
            painter->drawEllipse(box);
            if (on) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(Qt::white);
                // In a box 15 wide the dot is 5.4 across.
                const double dot = box.width() * 0.36;
                painter->drawEllipse(QRectF(box.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)));
            }
        } else {
            painter->drawRoundedRect(box, corner, corner);
            // Asked before `on`, which is true for a partly checked box too: the other way round
            // it would get a tick.
            if ((option->state & State_NoChange) != 0) {
                painter->setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
                painter->drawLine(QPointF(box.left() + box.width() * 0.28, box.center().y()),
                                  QPointF(box.right() - box.width() * 0.28, box.center().y()));
            } else if (on) {
                QPainterPath tick;
                // Fractions of the box, so the tick scales with the indicator: a box of 15
                // starting at 0.5 puts the points at (4.1, 8.3), (6.95, 11) and (12.05, 5.3).
                tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
                tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
                tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
                painter->setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                // The brush still holds the accent, and drawPath() would fill the triangle that
                // the open path spans.
                painter->setBrush(Qt::NoBrush);
                painter->drawPath(tick);
            }
        }
        painter->restore();
    }
};

}  // namespace

void follow(QAbstractButton& box)
{
    giveOwnedStyle(box, new IndicatorStyle);
}

}  // namespace ostrel::KitCheckBox
