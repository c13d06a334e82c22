/*
 * Sets process-wide drawing state, the key style, instant motion and the brand fonts, in one call.
 */
#include "tools/shots/ShotApplication.h"

#include "app/style/BrandFont.h"
#include "app/style/DesktopKeyStyle.h"
#include "app/style/Motion.h"

namespace ostrel::shots {

void prepareApplication()
{
    DesktopKeyStyle::install();
    Motion::setInstant(true);
    BrandFont::application().registerFonts();
}

}  // namespace ostrel::shots
