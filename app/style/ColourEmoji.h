#pragma once

// What the text views that stand in for colour emoji, and the PDF writer that draws them as
// pictures, need to know of them: which characters may belong to one, and which fonts draw them
// as colour bitmaps. Header only, so that the PDF writer, a layer below the style kit, can use it.

#include "ostrelkit/base/TextEmoji.h"

#include <QHash>
#include <QRawFont>
#include <QStringView>

namespace ostrel::ColourEmoji {

// Whether any character of `text` may belong to an emoji: text without one needs no look for
// them. The kit decides, for every text drawn.
inline bool mayHoldEmoji(QStringView text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    return ostrel::mayHoldEmoji(std::u16string_view(units, static_cast<size_t>(text.size())));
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
