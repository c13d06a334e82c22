/*
 * Draws a square button by hand at a size fixed on construction. The setters store the new symbol
 * or colour and schedule a repaint; the colour is resolved against the widget on each paint, not
 * when it is set.
 */
#include "app/page/SymbolButton.h"

#include "app/style/PressScaleEffect.h"
#include "app/style/Symbols.h"

#include <QPainter>

namespace ostrel {

SymbolButton::SymbolButton(QString symbol, int side, int glyph, QWidget* parent, bool pressScale)
    : QAbstractButton(parent), symbol_(std::move(symbol)), side_(side), glyph_(glyph),
      color_(PaletteColor::textSecondary)
{
    setFixedSize(side_, side_);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button but a click does not focus it, so clicking brings up no focus ring.
    setFocusPolicy(Qt::TabFocus);
    if (pressScale)
        pressScale_ = new PressScaleEffect(this);
}

void SymbolButton::setSymbol(QString symbol)
{
    symbol_ = std::move(symbol);
    update();
}

void SymbolButton::setColor(DynamicColor color)
{
    color_ = std::move(color);
    update();
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (pressScale_ != nullptr)
        pressScale_->apply(painter, QRectF(rect()));
    // Centred in fractions of a point: a side of 20 and a glyph of 11 leave 4.5 on each edge.
    const QRectF glyph((width() - glyph_) / 2.0, (height() - glyph_) / 2.0, glyph_, glyph_);
    Symbols::paint(painter, glyph, symbol_, color_.resolved(this));
    if (hasFocus()) {
        painter.setPen(QPen(DynamicColor(PaletteColor::accentColor).opacity(0.6).resolved(this), 1.5));
        // Inset by 1 because the 1.5 wide pen reaches 0.75 beyond its path and would be cut at the
        // widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

}  // namespace ostrel
