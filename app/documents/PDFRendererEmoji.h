#pragma once

// Colour emoji on PDF pages. Qt's PDF engine draws a glyph from its outline, and a colour emoji
// font (Noto Color Emoji keeps each glyph as a colour bitmap) has none: the emoji would be
// invisible. A line that holds one is drawn piece by piece instead: its other text as usual, and
// in each emoji's place a picture of it at the glyph's size.

#include "app/documents/PDFRendererActualText.h"
#include "app/style/ColourEmoji.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <unordered_map>
#include <vector>

class QPainter;
class QTextLine;

namespace ostrel::PDFRenderer {

// The emoji pictures of one document, each made once: the PDF keeps a picture drawn again from
// the same image once, so a document holds each emoji it shows once. Belongs to one render.
class EmojiPictures {
public:
    // Pictures are drawn at this pixel size, the size of Noto Color Emoji's bitmaps, and scaled
    // down to the text's size on the page.
    static constexpr int pictureSize = 109;

    struct Picture {
        QImage image;  // none when the cluster draws no colour glyph
        QRectF box;    // where the image goes at `pictureSize`, from the pen on the baseline
    };

    // `cluster` as drawn from `colourFont`'s family (or `fallback`'s, when that draws no colour
    // glyph of it), with `ink` for any of its glyphs not in colour.
    const Picture& picture(const QString& cluster, const QFont& colourFont, const QFont& fallback, QColor ink);

    bool isColour(const QRawFont& font) { return colourFonts_.isColour(font); }

    // Whether the PDF shows glyphs of `font` as text: the boxes drawn where no font has a
    // character come from a font of no tables, and are drawn as shapes.
    bool isText(const QRawFont& font)
    {
        if (const auto found = textFonts_.constFind(font); found != textFonts_.constEnd())
            return *found;
        const bool text = font.isValid() && !font.fontTable("cmap").isEmpty();
        textFonts_.insert(font, text);
        return text;
    }

    // What each mark drawn for the text layer stands for, in the order drawn.
    void marked(TextMark mark) { marked_.push_back(std::move(mark)); }
    const std::vector<TextMark>& marks() const { return marked_; }

private:
    std::unordered_map<QString, Picture> pictures_;
    std::vector<TextMark> marked_;
    ColourEmoji::ColourFonts colourFonts_;
    QHash<QRawFont, bool> textFonts_;
};

// An emoji of a block's text, [from, to), and the colour emoji font it is shown in beside the
// text (its family and pixel size). The block's layout holds a stand-in of its width there.
struct EmojiSpan {
    int from = 0;
    int to = 0;
    QFont font;
};

// Draws `line` of a layout of `text` in `ink` at `offset` (as QTextLine::draw does), with each
// emoji of `emoji` (in order) drawn as a picture, and the characters of text whose glyphs are not
// one for each character marked for the text layer. `fallback` is the font the layout was set in.
void drawLine(QPainter& painter, const QTextLine& line, const QString& text, const std::vector<EmojiSpan>& emoji,
              QPointF offset, QColor ink, const QFont& fallback, EmojiPictures& pictures);

}  // namespace ostrel::PDFRenderer
