#pragma once

// Text the PDF's text layer would lose keeps its characters there, so that copying or searching
// the document finds them: emoji drawn as pictures, and text whose glyphs are not one for each
// character (a conjunct, a vowel sign drawn before its consonant, a joined Arabic letter, a
// character no installed font has). An invisible mark is drawn (a space in a face no other text
// of the pages uses), and the written file is then rewritten so that the text the mark stands
// for is the actual text of a span around what it covers.

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <cstddef>
#include <vector>

class QPainter;

namespace ostrel::PDFRenderer {

// What a mark stands for, in the order the marks were drawn.
struct TextMark {
    QString text;
    // 0: the mark's own glyph is the span (it lies under a picture). n: the mark is dropped and
    // each of the n glyph runs drawn right after it is a span, the first with `text` and the
    // others with none, so that `text` is given once for all of them.
    int runs = 0;

    bool operator==(const TextMark&) const = default;
};

// Draws a mark with its left end at `baseline` (a point on the text's baseline), `pixelSize`
// high and `advance` wide (the room the emoji takes on its line, so that the text layer keeps
// it in its words), in no ink; false when the mark's face cannot be had.
bool drawActualTextMark(QPainter& painter, QPointF baseline, double pixelSize, double advance);

// Gives the marks of `pdf`, in the order they were drawn, the texts of `marks`. Returns false,
// leaving `pdf` as it was, when the file is not laid out as Qt writes it or holds another
// number of marks than `marks`. When `touched` is given, it is set to the number of bytes the
// rewrite read or wrote, so that its cost can be seen to follow the file's size.
bool carryActualTexts(QByteArray& pdf, const std::vector<TextMark>& marks, size_t* touched = nullptr);

}  // namespace ostrel::PDFRenderer
