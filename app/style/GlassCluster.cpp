/*
 * Reserves room for the shadow and an inset through its content margins, then paints the capsule
 * in the widget's rectangle.
 */
#include "app/style/GlassCluster.h"

#include "app/style/SurfacePainter.h"

#include <QPainter>

namespace ostrel {

namespace {

constexpr int clusterInset = 6;

}  // namespace

GlassCluster::GlassCluster(QWidget* parent) : Surface(SurfacePainter::glassShadowMargins(), parent)
{
    // The shadow room and the cluster's own inset together.
    const QMargins room = contentsMargins();
    setContentsMargins(room + QMargins(clusterInset, clusterInset, clusterInset, clusterInset));
}

void GlassCluster::paintBackground(QPainter& painter, const QRectF&)
{
    // Only the shadow room comes off, so the capsule reaches clusterInset past the content on each
    // side.
    const QRectF rect = QRectF(this->rect()) - SurfacePainter::glassShadowMargins();
    SurfacePainter::paintGlassCluster(painter, rect, colorSchemeOf(this));
}

}  // namespace ostrel
