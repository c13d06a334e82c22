/*
 * Exercises the colour helpers: blending two colours, resolving a dynamic colour for a widget or
 * for a named scheme, the palette table, and the contrast of text and edges on the papers they lie
 * on. Resolving for a widget depends on the scheme set on its window and on one system scheme
 * shared by the whole process, so the test that sets these clears them at its end. The other tests
 * name the scheme outright and need no such state. Blending also serves the contrast test, which
 * flattens a translucent wash before measuring it.
 */
#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/ControlColors.h"
#include "app/style/DynamicColor.h"
#include "app/style/Palette.h"
#include "app/support/Contrast.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

using namespace ostrel;

namespace {

// HexArgb writes alpha first, so a failure message shows opacity too: half-transparent red reads
// as #80ff0000.
std::string describe(const QColor& color)
{
    return color.name(QColor::HexArgb).toStdString();
}

}  // namespace

TEST(Color, BlendedMovesEachComponentAndIsOpaque)
{
    struct Case {
        const char* what;
        QColor from;
        QColor toward;
        double fraction;
        QColor expected;
    };
    // Three different components make a mixed-up channel show. At 14 % each moves by 0.14 of its
    // distance to white: 0.6 + 0.4 × 0.14 = 0.656, 0.4 + 0.6 × 0.14 = 0.484, 0.2 + 0.8 × 0.14 =
    // 0.312.
    const QColor accent = QColor::fromRgbF(0.6F, 0.4F, 0.2F);
    const Case cases[] = {
        {"zero keeps the colour", accent, Qt::white, 0, accent},
        {"below zero keeps the colour", accent, Qt::white, -3, accent},
        {"14 % toward white", accent, Qt::white, 0.14, QColor::fromRgbF(0.656F, 0.484F, 0.312F)},
        {"one gives the other", accent, Qt::black, 1, Qt::black},
        {"above one gives the other", accent, Qt::black, 7.5, Qt::black},
        {"translucent inputs give an opaque blend", QColor::fromRgbF(1, 0, 0, 0.5F), QColor::fromRgbF(0, 0, 1, 0.1F), 0.5,
         QColor::fromRgbF(0.5F, 0, 0.5F)},
        {"an invalid colour counts as black", QColor(), Qt::white, 0.25, QColor::fromRgbF(0.25F, 0.25F, 0.25F)},
    };
    // In the translucent case the alphas 0.5 and 0.1 carry no weight: halfway from red to blue is
    // (0.5, 0, 0.5), as it would be for opaque inputs.
    for (const Case& c : cases) {
        const QColor result = blended(c.from, c.toward, c.fraction);
        SCOPED_TRACE(std::string(c.what) + ": got " + describe(result) + ", want " + describe(c.expected));
        // One step of an 8-bit channel is about 0.0039, so 0.002 allows for rounding to the
        // nearest step but not for being a whole step off.
        EXPECT_NEAR(result.redF(), c.expected.redF(), 0.002);
        EXPECT_NEAR(result.greenF(), c.expected.greenF(), 0.002);
        EXPECT_NEAR(result.blueF(), c.expected.blueF(), 0.002);
        EXPECT_EQ(result.alpha(), 255);
    }
}

TEST(Color, DynamicColoursFollowTheWindowThenTheSystem)
{
    QWidget window;
    // The colours are resolved for the child while schemes are set on its window, so the lookup
    // has to reach the window from a widget inside it.
    QWidget child(&window);
    setSystemColorScheme(ColorScheme::light);
    EXPECT_EQ(Color::paperSheet().resolved(&child), QColor::fromRgbF(0.996F, 0.988F, 0.973F));

    setSystemColorScheme(ColorScheme::dark);
    EXPECT_EQ(Color::paperSheet().resolved(&child), QColor::fromRgbF(0.149F, 0.133F, 0.118F));

    // The window's own scheme wins over the system's, and a blend made under it stays put.
    setWindowColorScheme(&window, ColorScheme::light);
    // The light sheet halfway to white has a lightness near 0.99; the dark sheet would give about
    // 0.57. The check against 0.9 below therefore tells whether the blend kept its light value
    // after the window turned dark.
    const QColor lifted = blended(Color::paperSheet().resolved(&child), Qt::white, 0.5);
    EXPECT_EQ(Color::windowBackground().resolved(&child), QColor("#F6F1E9"));
    setWindowColorScheme(&window, ColorScheme::dark);
    EXPECT_EQ(Color::windowBackground().resolved(&child), QColor("#1E1B18"));
    EXPECT_GT(lifted.lightnessF(), 0.9);

    // Both overrides are dropped. The system scheme outlives this test, and a forced one left
    // behind would decide the colours of later tests in the same process.
    setWindowColorScheme(&window, std::nullopt);
    setSystemColorScheme(std::nullopt);
}

TEST(Color, PaperAndTintsHaveTheirOwnValuesInDark)
{
    // The dark control track is a white veil, not a paper tone.
    const QColor track = Color::controlTrack().resolved(ColorScheme::dark);
    // rgb() leaves alpha out and reports the colour as opaque, so this compares the hue alone; the
    // veil's opacity is checked on the next line.
    EXPECT_EQ(track.rgb(), QColor(Qt::white).rgb());
    // Alpha may be rounded to 8 bits: 0.08 × 255 is 20.4, and 20 / 255 is 0.078, within the 0.003
    // allowed.
    EXPECT_NEAR(track.alphaF(), 0.08, 0.003);
    EXPECT_NEAR(Color::controlTrack().resolved(ColorScheme::light).alphaF(), 0.6, 0.003);
    EXPECT_NEAR(Color::controlTrackStrong().resolved(ColorScheme::dark).alphaF(), 0.14, 0.003);

    EXPECT_EQ(GlassMetrics::panelVeil().resolved(ColorScheme::dark).rgb(), Color::paperSheet().resolved(ColorScheme::dark).rgb());
    EXPECT_NEAR(GlassMetrics::panelVeil().resolved(ColorScheme::light).alphaF(), 0.5, 0.003);
    EXPECT_EQ(Glassware::cardTint().resolved(ColorScheme::light).rgb(), QColor("#FBF8F2").rgb());
    EXPECT_NEAR(Glassware::cardTint().resolved(ColorScheme::dark).alphaF(), 0.65, 0.003);
}

TEST(Color, EveryTableEntryHasBothValues)
{
    // The cast counts on the enumerators running from 0 to paletteSize - 1 without gaps.
    for (int i = 0; i < paletteSize; ++i) {
        const PaletteEntry& entry = paletteEntry(static_cast<PaletteColor>(i));
        SCOPED_TRACE(entry.name);
        // A default-made QColor is invalid, so an entry with one of its values left out fails here
        // under its own name.
        EXPECT_TRUE(entry.light.isValid());
        EXPECT_TRUE(entry.dark.isValid());
    }
}

namespace ostrel {
namespace {

// Secondary text, a match's accent, the green and red words and the transcript's inks read at
// 4.5:1 or more on every paper, a selected row's wash included, and a control's edge shows at
// 3:1, in either scheme.
TEST(Color, TextAndControlEdgesShowOnEveryPaperOfTheirScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QColor sidebar = Color::sidebarBackground().resolved(scheme);
        // The selection is a translucent wash, and contrast needs the opaque colour the eye sees.
        // Using its alpha as the blend fraction gives what painting it over the sidebar gives: at
        // an alpha of 0.1 each component would move a tenth of the way.
        const QColor selection = Color::rowSelectionFill().resolved(scheme);
        // The page's own list further down picks from this one by position, taking 0, 2, 3 and 4
        // to leave out the sidebar and the selected row. Add a new paper at the end, or move those
        // indices with it.
        const std::pair<const char*, QColor> papers[] = {
            {"window", Color::windowBackground().resolved(scheme)},
            {"sidebar", sidebar},
            {"panel", Color::panelBackground().resolved(scheme)},
            {"paper front", Color::paperFront().resolved(scheme)},
            {"paper sheet", Color::paperSheet().resolved(scheme)},
            {"selected row", blended(sidebar, selection, selection.alphaF())},
        };
        // Text at 4.5:1, a control's edge at 3:1.
        const std::tuple<const char*, QColor, double> inks[] = {
            {"secondary text", Color::textSecondary().resolved(scheme), 4.5},
            {"a match's accent", ControlColors::accentInk().resolved(scheme), 4.5},
            {"a control's edge", ControlColors::outline().resolved(scheme), 3.0},
        };
        // Three inks on six papers make 18 checks for a scheme, and EXPECT lets them all run, so
        // one failure doesn't hide the rest.
        for (const auto& [what, ink, least] : inks)
            for (const auto& [name, paper] : papers)
                EXPECT_GE(test::contrastRatio(ink, paper), least)
                    << (scheme == ColorScheme::dark ? "dark, " : "light, ") << what << " on " << name << ": "
                    << test::contrastRatio(ink, paper) << ":1";
        // Words of the page and its panels, never on the sidebar's rows: the green and the red,
        // and the transcript's comment lines, day headers, times and speakers.
        const std::pair<const char*, QColor> pagePapers[] = {papers[0], papers[2], papers[3], papers[4]};
        const std::pair<const char*, QColor> pageInks[] = {
            {"success words", ControlColors::successInk().resolved(scheme)},
            {"over-the-limit words", ControlColors::overInk().resolved(scheme)},
            {"a transcript comment", DynamicColor(PaletteColor::syntaxComment).resolved(scheme)},
            {"a day header", DynamicColor(PaletteColor::syntaxDayHeader).resolved(scheme)},
            {"a time", DynamicColor(PaletteColor::syntaxTime).resolved(scheme)},
            {"the user's name", DynamicColor(PaletteColor::speakerMe).resolved(scheme)},
            {"another speaker's name", DynamicColor(PaletteColor::speakerThem).resolved(scheme)},
        };
        for (const auto& [what, ink] : pageInks)
            for (const auto& [name, paper] : pagePapers)
                EXPECT_GE(test::contrastRatio(ink, paper), 4.5)
                    << (scheme == ColorScheme::dark ? "dark, " : "light, ") << what << " on " << name << ": "
                    << test::contrastRatio(ink, paper) << ":1";
    }
}

}  // namespace
}  // namespace ostrel
