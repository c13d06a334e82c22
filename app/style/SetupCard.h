#pragma once

// The paper card behind grouped content of setup pages, sheets and Settings sections;
// a featured card marks the one chosen among several. No inset, shadow or clipping.

#include "app/style/Surface.h"

namespace ostrel {

class SetupCard : public Surface {
    Q_OBJECT
public:
    explicit SetupCard(bool featured = false, QWidget* parent = nullptr);

    bool featured() const { return featured_; }
    void setFeatured(bool featured);

protected:
    void paintBackground(QPainter& painter, const QRectF& rect) override;
    void paintEdge(QPainter& painter, const QRectF& rect) override;

private:
    bool featured_;
};

}  // namespace ostrel
