/*
 * Paints a label's plain text itself, in a colour resolved at paint time, so a new colour needs
 * only a repaint.
 */
#include "app/style/ToneLabel.h"

#include <QPainter>

namespace ostrel {

ToneLabel::ToneLabel(const QString& text, DynamicColor color, QWidget* parent)
    : QLabel(text, parent), color_(std::move(color))
{
    // paintEvent() draws the characters as they are, so the label must not read them as markup.
    setTextFormat(Qt::PlainText);
}

void ToneLabel::setColor(DynamicColor color)
{
    if (color == color_)
        return;
    color_ = std::move(color);
    update();
}

void ToneLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_.resolved(this));
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    painter.drawText(contentsRect(), flags, text());
}

}  // namespace ostrel
