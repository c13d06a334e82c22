/*
 * Gives each paper tone as a shared DynamicColor behind a function, built from its palette entry
 * on first use.
 */
#include "app/paper/QuietTone.h"

#include "app/style/Color.h"

namespace ostrel::QuietTone {

// The function-local static avoids any dependence on initialisation order between source files,
// and the returned reference stays valid between calls.
#define OSTREL_QUIET_TONE(name, entry)                   \
    const DynamicColor& name()                           \
    {                                                    \
        static const DynamicColor tone(PaletteColor::entry); \
        return tone;                                     \
    }

OSTREL_QUIET_TONE(cream, toneCream)
OSTREL_QUIET_TONE(ivory, toneIvory)
OSTREL_QUIET_TONE(flap, toneFlap)
OSTREL_QUIET_TONE(sand, toneSand)
OSTREL_QUIET_TONE(stone, toneStone)
OSTREL_QUIET_TONE(greige, toneGreige)
OSTREL_QUIET_TONE(ash, toneAsh)
OSTREL_QUIET_TONE(slate, toneSlate)
OSTREL_QUIET_TONE(copper, toneCopper)
OSTREL_QUIET_TONE(wellFloor, toneWellFloor)
OSTREL_QUIET_TONE(wellLeft, toneWellLeft)
OSTREL_QUIET_TONE(wellRight, toneWellRight)
OSTREL_QUIET_TONE(wellBack, toneWellBack)

#undef OSTREL_QUIET_TONE

const DynamicColor& green()
{
    // Not a paper tone of its own: it follows the app's success colour.
    return Color::success();
}

}  // namespace ostrel::QuietTone
