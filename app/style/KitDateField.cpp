#include "app/style/KitDateField.h"

#include "app/style/ColorScheme.h"
#include "app/style/ControlColors.h"
#include "app/style/OwnedStyle.h"

#include <QDateTimeEdit>
#include <QPainter>
#include <QPen>
#include <QProxyStyle>
#include <QStyleOptionComplex>

namespace ostrel::KitDateField {

namespace {

// The corner of the desktop style's field, so that the edge lies on the one it draws.
constexpr qreal cornerRadius = 2;

// The desktop style, with the kit's edge drawn over the field's own: one pixel of the control
// edge, two of the deepened accent while the keyboard is in the field.
class EdgeStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ComboBox)
            return;
        const ColorScheme scheme = colorSchemeOf(widget);
        const bool focused = (option->state & State_HasFocus) != 0;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        const QColor ink = (focused ? ControlColors::accentOutline() : ControlColors::outline()).resolved(scheme);
        painter->setPen(QPen(ink, 1));
        const QRectF outer = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->drawRoundedRect(outer, cornerRadius, cornerRadius);
        if (focused)
            painter->drawRoundedRect(outer.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
        painter->restore();
    }
};

}  // namespace

void follow(QDateTimeEdit& field)
{
    giveOwnedStyle(field, new EdgeStyle);
}

}  // namespace ostrel::KitDateField
