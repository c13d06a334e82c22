/*
 * Functions that share one signature, so that the symbol table in Symbols.cpp can point to any of
 * them and call it with a painter, a rectangle and a colour. The caller turns antialiasing on and
 * passes a square. Some of the drawings erase part of what they have painted, so the painter
 * should stand on a transparent image and not directly on a finished picture. Pen and brush are
 * not restored.
 */
#pragma once

// The symbols the kit draws itself, where the icon theme has none of that meaning or draws
// it as another thing: each fills the square it is given in one colour.

#include <QColor>
#include <QRectF>

class QPainter;

namespace ostrel::SymbolDrawings {

// A new drawing must keep this signature and needs an entry in the table to be found by name.
void checkmarkCircleFill(QPainter& p, const QRectF& r, const QColor& c);
void exclamationmarkCircleFill(QPainter& p, const QRectF& r, const QColor& c);
void exclamationmarkCircle(QPainter& p, const QRectF& r, const QColor& c);
void exclamationmarkShieldFill(QPainter& p, const QRectF& r, const QColor& c);
void checkmarkShieldFill(QPainter& p, const QRectF& r, const QColor& c);
void chevronUp(QPainter& p, const QRectF& r, const QColor& c);
void chevronDown(QPainter& p, const QRectF& r, const QColor& c);
void chevronLeft(QPainter& p, const QRectF& r, const QColor& c);
void chevronRight(QPainter& p, const QRectF& r, const QColor& c);
void xmarkCircleFill(QPainter& p, const QRectF& r, const QColor& c);
void textBubble(QPainter& p, const QRectF& r, const QColor& c);
void lockShield(QPainter& p, const QRectF& r, const QColor& c);
void xmark(QPainter& p, const QRectF& r, const QColor& c);
void arrowClockwise(QPainter& p, const QRectF& r, const QColor& c);
void hourglass(QPainter& p, const QRectF& r, const QColor& c);
void textCursor(QPainter& p, const QRectF& r, const QColor& c);
// Paints the "calendar" symbol through Symbols::paint, so that entry must not lead back here.
void calendarBadgeExclamationmark(QPainter& p, const QRectF& r, const QColor& c);
void personTextRectangle(QPainter& p, const QRectF& r, const QColor& c);
void personCropRectangle(QPainter& p, const QRectF& r, const QColor& c);
void bitcoinsignCircle(QPainter& p, const QRectF& r, const QColor& c);
void buildingColumns(QPainter& p, const QRectF& r, const QColor& c);
void docPlaintext(QPainter& p, const QRectF& r, const QColor& c);
void docRichtext(QPainter& p, const QRectF& r, const QColor& c);
void tablecellsFill(QPainter& p, const QRectF& r, const QColor& c);
void curlybraces(QPainter& p, const QRectF& r, const QColor& c);
void keyHorizontal(QPainter& p, const QRectF& r, const QColor& c);

}  // namespace ostrel::SymbolDrawings
