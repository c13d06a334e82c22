#pragma once

// A small borderless button that is one symbol in the secondary text colour, its whole
// square the hit area: the page's dismiss and collapse buttons.

#include "app/style/DynamicColor.h"

#include <QAbstractButton>

namespace ostrel {

class PressScaleEffect;

class SymbolButton final : public QAbstractButton {
    Q_OBJECT
public:
    // `side`: the square's side; `glyph`: the symbol's size in it.
    SymbolButton(QString symbol, int side, int glyph, QWidget* parent = nullptr, bool pressScale = false);

    void setSymbol(QString symbol);
    const QString& symbol() const { return symbol_; }
    void setColor(DynamicColor color);

    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int side_;
    int glyph_;
    DynamicColor color_;
    PressScaleEffect* pressScale_ = nullptr;
};

}  // namespace ostrel
