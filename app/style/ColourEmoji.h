#pragma once

// What the text views that stand in for colour emoji, and the PDF writer that draws them as
// pictures, need to know of them: which characters may belong to one, and which fonts draw them
// as colour bitmaps. Header only, so that the PDF writer, a layer below the style kit, can use it.

#include <QChar>
#include <QHash>
#include <QRawFont>

namespace ostrel::ColourEmoji {

// Whether a UTF-16 unit may start or join an emoji: any astral character (most emoji, and the
// flags' regional indicators), the symbol blocks of the basic plane that hold the older ones,
// and the selector that asks any other emoji character (a digit, ©) to be a picture.
inline bool mayBeEmoji(QChar character)
{
    const char16_t unit = character.unicode();
    return QChar::isSurrogate(unit) || (unit >= 0x2000 && unit <= 0x2BFF) || unit == 0x3030 ||
           unit == 0x303D || unit == 0x3297 || unit == 0x3299 || unit == 0xFE0F;
}

// Whether `font` draws its glyphs as colour bitmaps: it locates them in a CBLC table, or in
// Apple's sbix. Reads the font's tables: `ColourFonts` keeps the answer per font.
inline bool isColourBitmapFont(const QRawFont& font)
{
    return !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty();
}

// The fonts met so far and whether each draws colour bitmaps. Some fallback fonts have no
// family name to key them by, so the font itself is the key. Belongs to one thread, as the
// fonts do.
class ColourFonts {
public:
    bool isColour(const QRawFont& font)
    {
        if (const auto found = known_.constFind(font); found != known_.constEnd())
            return *found;
        const bool colour = isColourBitmapFont(font);
        known_.insert(font, colour);
        return colour;
    }

private:
    QHash<QRawFont, bool> known_;
};

}  // namespace ostrel::ColourEmoji
