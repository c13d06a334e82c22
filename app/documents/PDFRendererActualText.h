#pragma once

// Emoji drawn as pictures keep their characters in the PDF's text layer, so that copying or
// searching the document finds them. In each picture's place an invisible mark is drawn (a
// space in a face no other text of the pages uses), and the written file is then rewritten so
// that each mark is the one glyph of a span whose actual text is its emoji.

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <vector>

class QPainter;

namespace ostrel::PDFRenderer {

// Draws a mark with its left end at `baseline` (a point on the text's baseline), `pixelSize`
// high and `advance` wide (the room the emoji takes on its line, so that the text layer keeps
// it in its words), in no ink; false when the mark's face cannot be had.
bool drawActualTextMark(QPainter& painter, QPointF baseline, double pixelSize, double advance);

// Gives the marks of `pdf`, in the order they were drawn, the texts of `texts`. Returns false,
// leaving `pdf` as it was, when the file is not laid out as Qt writes it or holds another
// number of marks than texts.
bool carryActualTexts(QByteArray& pdf, const std::vector<QString>& texts);

}  // namespace ostrel::PDFRenderer
