#pragma once

// A paper card: the warm sheet colour with grain and a soft double shadow, a hairline edge
// over the content. Content is not clipped to the card.

#include "app/style/Surface.h"

namespace ostrel {

class PaperSheet : public Surface {
    Q_OBJECT
public:
    explicit PaperSheet(qreal radius, QWidget* parent = nullptr);

protected:
    void paintBackground(QPainter& painter, const QRectF& rect) override;
    void paintEdge(QPainter& painter, const QRectF& rect) override;

private:
    qreal radius_;
};

}  // namespace ostrel
