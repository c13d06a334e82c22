#include "app/style/PaperPanel.h"

#include "app/style/SurfacePainter.h"

#include <QPainter>
#include <QRegion>

namespace ostrel {

PaperPanel::PaperPanel(qreal radius, QWidget* parent) : Surface({}, parent), radius_(radius)
{
}

void PaperPanel::paintBackground(QPainter& painter, const QRectF& rect)
{
    SurfacePainter::paintPaperPanel(painter, rect, radius_, colorSchemeOf(this));
}

void PaperPanel::paintEdge(QPainter& painter, const QRectF& rect)
{
    SurfacePainter::paintPaperPanelBorder(painter, rect, radius_, colorSchemeOf(this));
}

void PaperPanel::resizeEvent(QResizeEvent* event)
{
    // The mask clips the children too; its stair-stepped corner hides under the edge. A
    // polygon region leaves out its right and bottom pixel rows, hence the extra pixel.
    setMask(QRegion(SurfacePainter::roundedRect(surfaceRect().adjusted(0, 0, 1, 1), radius_).toFillPolygon().toPolygon()));
    Surface::resizeEvent(event);
}

}  // namespace ostrel
