/*
 * Paints a card's fill and border from the colour scheme and the featured flag, both read at paint
 * time, so changing the flag needs only repaints.
 */
#include "app/style/SetupCard.h"

#include "app/style/SurfacePainter.h"

#include <QPainter>

namespace ostrel {

SetupCard::SetupCard(bool featured, QWidget* parent) : Surface({}, parent), featured_(featured)
{
}

void SetupCard::setFeatured(bool featured)
{
    if (featured == featured_)
        return;
    featured_ = featured;
    update();
    // Without the option, findChildren would return nested descendants too, not just direct
    // children.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->update();
}

void SetupCard::paintBackground(QPainter& painter, const QRectF& rect)
{
    SurfacePainter::paintSetupCard(painter, rect, colorSchemeOf(this), featured_);
}

void SetupCard::paintEdge(QPainter& painter, const QRectF& rect)
{
    SurfacePainter::paintSetupCardBorder(painter, rect, colorSchemeOf(this), featured_);
}

}  // namespace ostrel
