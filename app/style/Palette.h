#pragma once

// The one colour table of the application: every colour a view draws, light and dark.

#include <QColor>

namespace ostrel {

enum class PaletteColor {
    // The named colours.
    accentColor,
    windowBackground,
    sidebarBackground,
    panelBackground,
    panelBorder,
    rowSelectionFill,
    rowSelectionBorder,
    textPrimary,
    textSecondary,
    meterOver,
    meterTrack,
    success,
    // The transcript's text: the raw view's line kinds and the two speakers.
    syntaxBody,
    syntaxComment,
    syntaxDayHeader,
    syntaxTime,
    speakerMe,
    speakerThem,
    // Paper.
    paperSheet,
    paperFront,
    controlTrack,
    controlTrackStrong,
    // Paper-cut pictures: the tones of the cut-out paper.
    toneCream,
    toneIvory,
    toneFlap,
    toneSand,
    toneStone,
    toneGreige,
    toneAsh,
    toneSlate,
    toneCopper,
    toneWellFloor,
    toneWellLeft,
    toneWellRight,
    toneWellBack,
    // What the kit's own surfaces and buttons draw with.
    white,
    sheetShadowNear,
    sheetShadowFar,
    glassShadow,
    secondaryShadow,
    heroShadow,
    heroRimTop,
    heroRimBottom,
    onAccentLabel,
    onAccentBorder,
    // The guided tour: the dimming over the window and the shadow under its cards.
    tourScrim,
    tourCardShadow,
    // The edge of a card or sheet over a dimmed page.
    cardEdge,
    // The dimming behind a sheet.
    sheetDim,
    // Avatars: the tints of people without a photo, in the order the tint rule indexes
    // them, and the grey of the plain person glyph.
    avatarBrown,
    avatarOrange,
    avatarPink,
    avatarRed,
    avatarYellow,
    avatarCopper,
    avatarWalnut,
    avatarHoney,
    avatarGrey,
};

struct PaletteEntry {
    const char* name;
    QColor light;
    QColor dark;
};

const PaletteEntry& paletteEntry(PaletteColor color);

// Every entry in table order, for the gallery and for checks over the whole table.
constexpr int paletteSize = static_cast<int>(PaletteColor::avatarGrey) + 1;

}  // namespace ostrel
