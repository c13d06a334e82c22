#include "app/style/ColourEmoji.h"

namespace ostrel::ColourEmoji {

bool isColourBitmapFont(const QRawFont& font)
{
    return !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty();
}

}  // namespace ostrel::ColourEmoji
