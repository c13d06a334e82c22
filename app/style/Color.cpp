/*
 * Gives each named colour one shared object, made from its palette entry, and derives two
 * translucent tints from them. Each object is built on its first call and lives until the process
 * ends, so callers may keep the references.
 */
#include "app/style/Color.h"

namespace ostrel {

// The static sits inside the function so that other files' static initialisers can ask for a
// colour without depending on the order in which files are initialised.
#define OSTREL_TABLE_COLOR(name, entry)              \
    const DynamicColor& Color::name()                \
    {                                                \
        static const DynamicColor color(entry);      \
        return color;                                \
    }

OSTREL_TABLE_COLOR(brandAccent, PaletteColor::accentColor)
OSTREL_TABLE_COLOR(windowBackground, PaletteColor::windowBackground)
OSTREL_TABLE_COLOR(sidebarBackground, PaletteColor::sidebarBackground)
OSTREL_TABLE_COLOR(panelBackground, PaletteColor::panelBackground)
OSTREL_TABLE_COLOR(panelBorder, PaletteColor::panelBorder)
OSTREL_TABLE_COLOR(rowSelectionFill, PaletteColor::rowSelectionFill)
OSTREL_TABLE_COLOR(rowSelectionBorder, PaletteColor::rowSelectionBorder)
OSTREL_TABLE_COLOR(textPrimary, PaletteColor::textPrimary)
OSTREL_TABLE_COLOR(textSecondary, PaletteColor::textSecondary)
OSTREL_TABLE_COLOR(meterOver, PaletteColor::meterOver)
OSTREL_TABLE_COLOR(meterTrack, PaletteColor::meterTrack)
OSTREL_TABLE_COLOR(success, PaletteColor::success)
OSTREL_TABLE_COLOR(paperSheet, PaletteColor::paperSheet)
OSTREL_TABLE_COLOR(paperFront, PaletteColor::paperFront)
OSTREL_TABLE_COLOR(controlTrack, PaletteColor::controlTrack)
OSTREL_TABLE_COLOR(controlTrackStrong, PaletteColor::controlTrackStrong)

#undef OSTREL_TABLE_COLOR

const DynamicColor& GlassMetrics::panelVeil()
{
    // Calling paperSheet() here builds the base colour first if nobody has asked for it yet.
    static const DynamicColor color = Color::paperSheet().opacity(0.5);
    return color;
}

const DynamicColor& Glassware::cardTint()
{
    static const DynamicColor color = Color::panelBackground().opacity(0.65);
    return color;
}

}  // namespace ostrel
