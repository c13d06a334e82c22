/*
 * Fills a fixed square with one symbol; the setters store and schedule a repaint, and the colour
 * is resolved at paint time, so it must stay a DynamicColor until then.
 */
#include "app/page/SymbolMark.h"

#include "app/style/Symbols.h"

#include <QPainter>

namespace ostrel {

SymbolMark::SymbolMark(QString symbol, int side, DynamicColor color, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), color_(std::move(color))
{
    setFixedSize(side, side);
}

void SymbolMark::setColor(DynamicColor color)
{
    color_ = std::move(color);
    update();
}

void SymbolMark::setSymbol(QString symbol)
{
    symbol_ = std::move(symbol);
    update();
}

void SymbolMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(rect()), symbol_, color_.resolved(this));
}

}  // namespace ostrel
