#pragma once

// A glass panel: a translucent paper veil on a frosted material, hairline edge and soft
// shadow; opaque paper under Reduce Transparency. Controls inside it know they are on
// glass (onGlass) and draw themselves flat.

#include "app/style/Surface.h"

#include <optional>

namespace ostrel {

class GlassPanel : public Surface {
    Q_OBJECT
public:
    // A radius of 100 or more makes a capsule.
    explicit GlassPanel(qreal radius, QWidget* parent = nullptr);

    // Draws this panel as under Reduce Transparency (or not) whatever the desktop says;
    // nothing follows the desktop again. For pictures of both looks side by side.
    void setReduceTransparency(std::optional<bool> forced);

protected:
    void paintBackground(QPainter& painter, const QRectF& rect) override;
    void paintEdge(QPainter& painter, const QRectF& rect) override;

private:
    qreal radius_;
    std::optional<bool> forcedReduceTransparency_;
};

// Whether `widget` lies inside a GlassPanel.
bool onGlass(const QWidget* widget);

}  // namespace ostrel
