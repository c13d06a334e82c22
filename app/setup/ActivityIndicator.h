#pragma once

// The small indeterminate spinner of the access status and the downloading count: twelve
// spokes fading round, still when motion is reduced.

#include <QWidget>

namespace ostrel {

class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(int side = 16, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int side_;
    int step_ = 0;
    int timer_ = 0;
};

}  // namespace ostrel
