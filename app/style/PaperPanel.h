#pragma once

// A flat paper panel: sheet colour and grain without shadow, content clipped to the
// rounded shape, a hairline edge in the border colour over it.

#include "app/style/Surface.h"

namespace ostrel {

class PaperPanel : public Surface {
    Q_OBJECT
public:
    explicit PaperPanel(qreal radius, QWidget* parent = nullptr);

protected:
    void paintBackground(QPainter& painter, const QRectF& rect) override;
    void paintEdge(QPainter& painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal radius_;
};

}  // namespace ostrel
