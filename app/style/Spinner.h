#pragma once

// The small indeterminate progress spinner: twelve spokes turning while it is shown, still
// when motion is reduced.

#include <QBasicTimer>
#include <QWidget>

namespace ostrel {

class Spinner : public QWidget {
    Q_OBJECT
public:
    // `side`: the square it turns in.
    explicit Spinner(int side = 20, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer timer_;
    int side_;
    int step_ = 0;
};

}  // namespace ostrel
