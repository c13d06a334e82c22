/*
 * Reserves the shadow's margins through Surface and draws background and edge with one radius, so
 * their corners coincide.
 */
#include "app/style/PaperSheet.h"

#include "app/style/SurfacePainter.h"

#include <QPainter>

namespace ostrel {

PaperSheet::PaperSheet(qreal radius, QWidget* parent)
    : Surface(SurfacePainter::paperSheetShadowMargins(), parent), radius_(radius)
{
}

void PaperSheet::paintBackground(QPainter& painter, const QRectF& rect)
{
    // Looked up at each paint, so no scheme is stored.
    SurfacePainter::paintPaperSheet(painter, rect, radius_, colorSchemeOf(this));
}

void PaperSheet::paintEdge(QPainter& painter, const QRectF& rect)
{
    SurfacePainter::paintPaperSheetBorder(painter, rect, radius_, colorSchemeOf(this));
}

}  // namespace ostrel
