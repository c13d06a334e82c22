#pragma once

// A line of a PDF page drawn piece by piece where it must be: a glyph is drawn from its outline,
// and a colour emoji font (Noto Color Emoji keeps each glyph as a colour bitmap) has none, so in
// each emoji's place a picture of it goes at the glyph's size; and text the text layer would not
// read back from its glyphs (a conjunct, an emoji) is given its characters.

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

    // The raw font of one of the pages' fonts, which differ only in size and weight.
    const QRawFont& face(const QFont& font)
    {
        const int key = font.pixelSize() * 2 + (font.weight() > QFont::Normal ? 1 : 0);
        auto found = faces_.find(key);
        if (found == faces_.end())
            found = faces_.insert(key, QRawFont::fromFont(font));
        return *found;
    }

private:
    ColourEmoji::ColourFonts colourFonts_;
    QHash<QRawFont, bool> textFonts_;
    QHash<int, QRawFont> faces_;
};

// The emoji pictures of one render, shared by its threads, each made once: the file holds each
// emoji it shows once, however often it is drawn.
class EmojiPictures {
public:
    // Pictures are drawn at this pixel size, the size of Noto Color Emoji's bitmaps, and scaled
    // down to the text's size on the page.
    static constexpr int pictureSize = 109;

    struct Picture {
        int image = -1;  // the picture's image among the render's; none when it draws no colour glyph
        QRectF box;      // where the image goes at `pictureSize`, from the pen on the baseline
    };

    // `cluster` as drawn from `colourFont`'s family (or `fallback`'s, when that draws no colour
    // glyph of it), with `ink` for any of its glyphs not in colour. Safe from several threads.
    Picture picture(const QString& cluster, const QFont& colourFont, const QFont& fallback, QColor ink,
                    FontKinds& kinds);

    // The images as objects of `file`, and the resources that name them ("/E0 7 0 R …").
    QByteArray write(FileObjects& file) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<QString, Picture> pictures_;
    std::vector<QImage> images_;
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

// Writes the operators of `line` of a layout of `text` in `ink` into `content`, with each emoji of
// `emoji` (in order) drawn as a picture, and the characters of text whose glyphs are not one for
// each character given to the text layer. `fallback` is the font the layout was set in.
void drawLine(LineContent& content, const QTextLine& line, const QString& text, const std::vector<EmojiSpan>& emoji,
              QColor ink, const QFont& fallback, LineSetting& setting);

}  // namespace ostrel::PDFRenderer
