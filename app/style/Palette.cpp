#include "app/style/Palette.h"

#include <array>

namespace ostrel {

namespace {

QColor hex(const char* value, double opacity = 1.0)
{
    QColor color(value);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor rgb(double red, double green, double blue, double opacity = 1.0)
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(opacity));
}

const std::array<PaletteEntry, paletteSize>& paletteTable()
{
    static const std::array<PaletteEntry, paletteSize> entries = {{
        {"AccentColor", hex("#C67D3D"), hex("#C9813F")},
        {"WindowBackground", hex("#F6F1E9"), hex("#1E1B18")},
        {"SidebarBackground", hex("#EFE8DD"), hex("#23201C")},
        {"PanelBackground", hex("#FBF8F2"), hex("#2A2622")},
        {"PanelBorder", hex("#D9CFC1"), hex("#4A433B")},
        // The selection is the accent laid thinly over the row, and its edge a stronger wash.
        {"RowSelectionFill", hex("#C67D3D", 0.15), hex("#C9813F", 0.15)},
        {"RowSelectionBorder", hex("#C67D3D", 0.45), hex("#C9813F", 0.45)},
        {"TextPrimary", hex("#2B2520"), hex("#EEE8E0")},
        // Darker than the table of the design notes in light, for 4.5:1 on the sidebar and a
        // selected row.
        {"TextSecondary", hex("#665B51"), hex("#A89E93")},
        {"MeterOver", hex("#C2492F"), hex("#E0664A")},
        {"MeterTrack", hex("#E8E1D6"), hex("#3A342E")},
        {"Success", hex("#3F8F5A"), hex("#5DB07A")},
        // The transcript's text: quiet header lines, warm for the user, cool for the others;
        // every one at 4.5:1 or more on the page and on the papers of its previews.
        {"SyntaxBody", hex("#2B2520"), hex("#EEE8E0")},
        {"SyntaxComment", hex("#72675C"), hex("#ABA196")},
        {"SyntaxDayHeader", hex("#9A5A24"), hex("#D9A06A")},
        {"SyntaxTime", hex("#6F665D"), hex("#A89E93")},
        {"SpeakerMe", hex("#995521"), hex("#E0965A")},
        {"SpeakerThem", hex("#2F6690"), hex("#79AEDB")},
        {"PaperSheet", rgb(0.996, 0.988, 0.973), rgb(0.149, 0.133, 0.118)},
        {"PaperFront", rgb(0.961, 0.937, 0.898), rgb(0.227, 0.196, 0.161)},
        {"ControlTrack", rgb(0.91, 0.882, 0.839, 0.6), rgb(1, 1, 1, 0.08)},
        {"ControlTrackStrong", rgb(0.91, 0.882, 0.839), rgb(1, 1, 1, 0.14)},
        // Paper-cut pictures: the tones of the cut-out paper.
        {"ToneCream", hex("#FCF6EC"), hex("#3A3530")},
        {"ToneIvory", hex("#F8EEDF"), hex("#474038")},
        {"ToneFlap", hex("#F1EADF"), hex("#443E37")},
        {"ToneSand", hex("#DDD3C4"), hex("#4A4239")},
        {"ToneStone", hex("#CBC5BD"), hex("#58534D")},
        {"ToneGreige", hex("#A39B91"), hex("#6B645C")},
        {"ToneAsh", hex("#8C857D"), hex("#7A736B")},
        {"ToneSlate", hex("#77726C"), hex("#736D66")},
        {"ToneCopper", hex("#C67D3D"), hex("#C9813F")},
        {"ToneWellFloor", hex("#D3CBC2"), hex("#2F2B27")},
        {"ToneWellLeft", hex("#C4BBB1"), hex("#2B2724")},
        {"ToneWellRight", hex("#BAB0A6"), hex("#282421")},
        {"ToneWellBack", hex("#B1A79D"), hex("#24211E")},
        {"White", rgb(1, 1, 1), rgb(1, 1, 1)},
        {"SheetShadowNear", rgb(0, 0, 0, 0.05), rgb(0, 0, 0, 0.05)},
        {"SheetShadowFar", rgb(0.4, 0.25, 0.1, 0.08), rgb(0.4, 0.25, 0.1, 0.08)},
        {"GlassShadow", rgb(0, 0, 0, 0.08), rgb(0, 0, 0, 0.08)},
        {"SecondaryShadow", rgb(0, 0, 0, 0.06), rgb(0, 0, 0, 0.06)},
        {"HeroShadow", rgb(0.45, 0.2, 0.05, 0.28), rgb(0.45, 0.2, 0.05, 0.28)},
        {"HeroRimTop", rgb(1, 1, 1, 0.35), rgb(1, 1, 1, 0.35)},
        {"HeroRimBottom", rgb(1, 1, 1, 0.05), rgb(1, 1, 1, 0.05)},
        {"OnAccentLabel", rgb(1, 1, 1, 0.9), rgb(1, 1, 1, 0.9)},
        {"OnAccentBorder", rgb(1, 1, 1, 0.45), rgb(1, 1, 1, 0.45)},
        // The guided tour: the dimming over the window and the shadow under its cards.
        {"TourScrim", rgb(0.14, 0.09, 0.04, 0.46), rgb(0, 0, 0, 0.55)},
        {"TourCardShadow", rgb(0, 0, 0, 0.18), rgb(0, 0, 0, 0.18)},
        // The edge of a card or sheet over a dimmed page: the panels' border, which in the dark
        // all but vanishes against a dimmed page, is lifted there to 3:1 against it.
        {"CardEdge", hex("#D9CFC1"), hex("#6E665C")},
        // The dimming behind a sheet: a dark page needs more of it for the dimming to show.
        {"SheetDim", rgb(0, 0, 0, 0.25), rgb(0, 0, 0, 0.5)},
        // Avatars: five warm stand-ins for the desktop's named system colours, each a touch
        // brighter in the dark scheme, then three fixed warm tints and the glyph's grey.
        {"AvatarBrown", hex("#A2845E"), hex("#AC8E68")},
        {"AvatarOrange", hex("#E8833A"), hex("#F0913F")},
        {"AvatarPink", hex("#D9577A"), hex("#E8688A")},
        {"AvatarRed", hex("#D4503E"), hex("#E5604C")},
        {"AvatarYellow", hex("#D9A521"), hex("#E3B230")},
        {"AvatarCopper", rgb(0.78, 0.49, 0.24), rgb(0.78, 0.49, 0.24)},
        {"AvatarWalnut", rgb(0.55, 0.42, 0.30), rgb(0.55, 0.42, 0.30)},
        {"AvatarHoney", rgb(0.85, 0.60, 0.32), rgb(0.85, 0.60, 0.32)},
        {"AvatarGrey", hex("#9A938B"), hex("#6E6760")},
    }};
    return entries;
}

}  // namespace

const PaletteEntry& paletteEntry(PaletteColor color)
{
    return paletteTable()[static_cast<size_t>(color)];
}

}  // namespace ostrel
