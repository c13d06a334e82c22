#pragma once

// A line of a PDF page drawn piece by piece where it must be: a glyph is drawn from its outline,
// and a colour emoji font (Noto Color Emoji keeps each glyph as a colour bitmap) has none, so in
// each emoji's place goes a glyph that paints a picture of it at the glyph's size; and where a
// word's glyphs are not one for each character (a conjunct, a vowel sign drawn before its
// consonant, a character accented by another), each cluster of glyphs is read back as its
// characters, once and in the order written.

#include "app/documents/PDFRendererContent.h"
#include "app/documents/PDFRendererFile.h"
#include "app/style/ColourEmoji.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <mutex>
#include <unordered_map>
#include <vector>

class QTextLayout;
class QTextLine;

namespace ostrel::PDFRenderer {

// What one thread knows of the fonts it met: which draw colour bitmaps, and which the PDF shows
// as text (the boxes drawn where no font has a character come from a font of no tables, and are
// drawn as shapes). Belongs to one thread, as the fonts do.
class FontKinds {
public:
    bool isColour(const QRawFont& font) { return colourFonts_.isColour(font); }

    bool isText(const QRawFont& font)
    {
        if (const auto found = textFonts_.constFind(font); found != textFonts_.constEnd())
            return *found;
        const bool text = font.isValid() && !font.fontTable("cmap").isEmpty();
        textFonts_.insert(font, text);
        return text;
    }

private:
    ColourEmoji::ColourFonts colourFonts_;
    QHash<QRawFont, bool> textFonts_;
};

// The emoji pictures of one render, shared by its threads, each made once: the file holds each
// emoji it shows once, however often it is drawn. A picture is known by its key, which says what
// it shows.
class EmojiPictures {
public:
    // Pictures are drawn at this pixel size, the size of Noto Color Emoji's bitmaps, and scaled
    // down to the text's size on the page.
    static constexpr int pictureSize = 109;

    struct Picture {
        QString key;  // empty when it draws no colour glyph
        QRectF box;   // where the image goes at `pictureSize`, from the pen on the baseline
    };

    // `cluster` as drawn from `colourFont`'s family (or `fallback`'s, when that draws no colour
    // glyph of it), with `ink` for any of its glyphs not in colour. Safe from several threads.
    Picture picture(const QString& cluster, const QFont& colourFont, const QFont& fallback, QColor ink,
                    FontKinds& kinds);

    // The number of the image object of picture `key` in `file`, written there the first time
    // it is asked for; 0 for a key of no picture. Once every line is set, from one thread.
    int imageObject(const QString& key, FileObjects& file) const;

private:
    struct Made {
        Picture picture;
        QImage image;
        mutable int object = 0;
    };

    mutable std::mutex mutex_;
    std::unordered_map<QString, Made> pictures_;
};

// What a thread needs to set lines for the pages of one render.
struct LineSetting {
    GlyphCodes& glyphs;
    FontKinds& kinds;
    EmojiPictures& pictures;
};

// An emoji of a block's text, [from, to), and the colour emoji font it is shown in beside the
// text (its family and pixel size). The block's layout holds a stand-in of its width there.
struct EmojiSpan {
    int from = 0;
    int to = 0;
    QFont font;
};

// Whether a character is shown by one glyph of its own in the pages' face, drawn in the order
// written, so that its glyph alone gives it back: a line of such characters is drawn as it is
// laid out; other text is looked at word by word.
bool oneGlyphEach(char16_t c);

// Writes the operators of `line` of `layout` into `content` in `ink`, with each emoji of `emoji`
// (in order) drawn as a picture. `text` is the block's own, which the glyphs are read back as;
// `layout` holds `shown`, the same text with stand-ins in the emoji's places and in those of the
// characters no installed font has. `fallback` is the font the layout was set in.
void drawLine(LineContent& content, const QTextLayout& layout, const QTextLine& line, const QString& text,
              const QString& shown, const std::vector<EmojiSpan>& emoji, QColor ink, const QFont& fallback,
              LineSetting& setting);

}  // namespace ostrel::PDFRenderer
