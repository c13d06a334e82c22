#pragma once

// Groups glass controls so they read as one piece: an opaque capsule with a hairline edge
// and a soft shadow, 6 px around the content.

#include "app/style/Surface.h"

namespace ostrel {

class GlassCluster : public Surface {
    Q_OBJECT
public:
    explicit GlassCluster(QWidget* parent = nullptr);

protected:
    void paintBackground(QPainter& painter, const QRectF& rect) override;
    void paintEdge(QPainter&, const QRectF&) override {}
};

}  // namespace ostrel
