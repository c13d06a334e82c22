#pragma once

// The base of the kit's surface widgets: draws a background under its children and an
// edge over them (on a child of its own that takes no clicks), inside margins that leave
// room for the surface's shadow. Lay content out in it like in any widget.

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

namespace ostrel {

class Surface : public QWidget {
    Q_OBJECT
public:
    explicit Surface(QMarginsF shadowMargins, QWidget* parent = nullptr);

    // The surface's own shape, inside the shadow margins.
    QRectF surfaceRect() const;

protected:
    virtual void paintBackground(QPainter& painter, const QRectF& rect) = 0;
    virtual void paintEdge(QPainter& painter, const QRectF& rect) = 0;

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Edge;
    friend class Edge;

    QMarginsF shadowMargins_;
    QPointer<Edge> edge_;
};

}  // namespace ostrel
