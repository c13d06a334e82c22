#pragma once

// The paper texture: a tile of fine specks, made once, laid over paper at an opacity of
// strength × 0.4 in light and × 0.28 in dark. As a widget it takes no clicks and is
// hidden from screen readers.

#include "app/style/ColorScheme.h"

#include <QPixmap>
#include <QWidget>

namespace ostrel {

class PaperGrain : public QWidget {
    Q_OBJECT
public:
    explicit PaperGrain(double strength, QWidget* parent = nullptr);

    double strength() const { return strength_; }

    static const QPixmap& tile();
    static double opacity(double strength, ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double strength_;
};

}  // namespace ostrel
