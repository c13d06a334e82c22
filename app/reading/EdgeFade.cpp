/*
 * Paints a vertical gradient of the paper colour, varying only its opacity, over whatever lies
 * beneath, and lets mouse events through.
 */
#include "app/reading/EdgeFade.h"

#include "app/style/Color.h"
#include "app/style/KitAccessibility.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace ostrel {

std::array<EdgeFade::Stop, 4> EdgeFade::stops(double height, double solid)
{
    // With height 100 and solid 20, f is 0.2 and the stops fall at 0, 0.36, 0.8 and 1. Taking the
    // height as at least 1 avoids dividing by zero, and the cap of 0.95 keeps a short ramp even
    // when the solid band exceeds the height.
    const double f = std::clamp(solid / std::max(height, 1.0), 0.0, 0.95);
    return {{{0, 0}, {0.45 * (1 - f), 0.9}, {1 - f, 1}, {1, 1}}};
}

EdgeFade::EdgeFade(Edge edge, QWidget* parent) : QWidget(parent), edge_(edge)
{
    installKitAccessibility();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void EdgeFade::setSolid(double solid)
{
    if (solid == solid_)
        return;
    solid_ = solid;
    update();
}

void EdgeFade::paintEvent(QPaintEvent*)
{
    const QRectF area(rect());
    // From the card's inside towards the edge.
    QLinearGradient gradient(edge_ == Edge::bottom ? area.topLeft() : area.bottomLeft(),
                             edge_ == Edge::bottom ? area.bottomLeft() : area.topLeft());
    const QColor paper = Color::paperSheet().resolved(this);
    for (const Stop& stop : stops(area.height(), solid_)) {
        QColor colour = paper;
        colour.setAlphaF(static_cast<float>(stop.opacity));
        gradient.setColorAt(stop.at, colour);
    }
    QPainter(this).fillRect(area, gradient);
}

}  // namespace ostrel
