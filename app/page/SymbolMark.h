#pragma once

// A symbol drawn at a fixed size in one colour beside a label or a field: for the eye only,
// it takes no clicks of its own.

#include "app/style/DynamicColor.h"

#include <QWidget>

namespace ostrel {

class SymbolMark final : public QWidget {
    Q_OBJECT
public:
    SymbolMark(QString symbol, int side, DynamicColor color, QWidget* parent = nullptr);

    void setColor(DynamicColor color);
    void setSymbol(QString symbol);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    DynamicColor color_;
};

}  // namespace ostrel
