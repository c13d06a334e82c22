/*
 * Tells colour bitmap fonts by the tables they carry, and remembers each answer so that a font's
 * tables are read once per cache.
 */
#include "app/style/ColourEmoji.h"

namespace ostrel::ColourEmoji {

bool isColourBitmapFont(const QRawFont& font)
{
    return !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty();
}

bool ColourFonts::isColour(const QRawFont& font)
{
    if (const auto found = known_.constFind(font); found != known_.constEnd())
        return *found;
    const bool colour = isColourBitmapFont(font);
    known_.insert(font, colour);
    return colour;
}

}  // namespace ostrel::ColourEmoji
