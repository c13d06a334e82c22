#pragma once

// A symbol of the setup pages, painted in one colour: the kit's symbols by their names. It
// fades in after its delay, or at once when motion is reduced or the delay is not positive.

#include "app/style/DynamicColor.h"

#include <QWidget>

namespace ostrel {

class MotionValue;

class DrawnSymbol : public QWidget {
    Q_OBJECT
public:
    DrawnSymbol(const QString& name, double delay, DynamicColor color, int side, QWidget* parent = nullptr);

    QString name() const { return name_; }
    bool revealed() const { return shown_; }
    QSize sizeHint() const override { return {side_, side_}; }

    // Paints `name` into `rect` in `color`: the kit's symbol, or the filled check drawn here.
    static void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void reveal();

    QString name_;
    double delay_;
    DynamicColor color_;
    int side_;
    bool shown_ = false;
    MotionValue* opacity_;
};

}  // namespace ostrel
