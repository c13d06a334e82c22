#pragma once

// A small control on a thin frosted capsule. It comes and goes with a fade, joined by a
// grow from 96 % anchored at its bottom edge unless motion is reduced.

#include "app/style/Surface.h"

#include "app/style/Animation.h"

#include <QGraphicsOpacityEffect>

#include <optional>

namespace ostrel {

class MotionValue;

class MaterialChip : public Surface {
    Q_OBJECT
public:
    explicit MaterialChip(QWidget* parent = nullptr);

    // Shows or hides the chip with its transition.
    void setPresent(bool present);
    // The same with the caller's animation; none: at once.
    void setPresent(bool present, const std::optional<Animation>& animation);
    bool present() const { return present_; }

protected:
    void paintBackground(QPainter& painter, const QRectF& rect) override;
    void paintEdge(QPainter&, const QRectF&) override {}

private:
    void step();

    bool present_ = true;
    MotionValue* presence_;
    QGraphicsOpacityEffect* opacity_;
};

}  // namespace ostrel
