#pragma once

// Reports a widget's centre in another widget's coordinates (the transcript column's)
// whenever it moves, is resized or shown, only when the point changed.

#include <QObject>
#include <QPointF>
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

    // Measures now and reports a changed centre.
    void measure();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DistillAnchor(QWidget* widget, QWidget* space, std::function<void(QPointF)> set);

    QPointer<QWidget> widget_;
    QPointer<QWidget> space_;
    std::function<void(QPointF)> set_;
    std::optional<QPointF> last_;
};

}  // namespace ostrel
