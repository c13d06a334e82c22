/*
 * Paints a surface as glass in the current colour scheme, and lets a widget find out whether a
 * panel is among its ancestors.
 */
#include "app/style/GlassPanel.h"

#include "app/style/SurfacePainter.h"

#include <QPainter>

namespace ostrel {

GlassPanel::GlassPanel(qreal radius, QWidget* parent)
    : Surface(SurfacePainter::glassShadowMargins(), parent), radius_(radius)
{
}

void GlassPanel::setReduceTransparency(std::optional<bool> forced)
{
    forcedReduceTransparency_ = forced;
    update();
}

void GlassPanel::paintBackground(QPainter& painter, const QRectF& rect)
{
    // A held false is a forced value too; only an empty optional falls back to the desktop's
    // setting.
    SurfacePainter::paintGlassPanel(painter, rect, radius_, colorSchemeOf(this),
                                    forcedReduceTransparency_.value_or(SurfacePainter::reduceTransparency()));
}

void GlassPanel::paintEdge(QPainter& painter, const QRectF& rect)
{
    SurfacePainter::paintGlassPanelBorder(painter, rect, radius_, colorSchemeOf(this));
}

bool onGlass(const QWidget* widget)
{
    // The walk starts at the parent, so a panel doesn't count as being on itself, and a null
    // widget gives false.
    for (const QWidget* up = widget ? widget->parentWidget() : nullptr; up != nullptr; up = up->parentWidget()) {
        if (qobject_cast<const GlassPanel*>(up) != nullptr)
            return true;
    }
    return false;
}

}  // namespace ostrel
