#pragma once

// Reports a widget's centre, or its whole frame, in another widget's coordinates (the
// transcript column's) whenever it moves, is resized or shown, only when it changed.

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ostrel {

class DistillAnchor : public QObject {
    Q_OBJECT
public:
    // Lives as long as `widget`; `space` is the widget whose coordinates the centre is in.
    static DistillAnchor* attach(QWidget* widget, QWidget* space, std::function<void(QPointF)> set);
    // The same for the widget's whole frame (the page card the effect lifts its snapshot from).
    static DistillAnchor* attachFrame(QWidget* widget, QWidget* space, std::function<void(QRectF)> set);

    // Measures now and reports a changed centre.
    void measure();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DistillAnchor(QWidget* widget, QWidget* space, std::function<void(QRectF)> set);

    QPointer<QWidget> widget_;
    QPointer<QWidget> space_;
    std::function<void(QRectF)> set_;
    std::optional<QRectF> last_;
};

}  // namespace ostrel
