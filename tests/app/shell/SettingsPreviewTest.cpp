/*
 * Tests the Settings previews from their text functions up to the widgets on screen. The first
 * group takes text and format runs through conversion and splitting, then renders the built-in
 * samples under varied Inputs and looks for what each setting adds or removes. The second group
 * builds the preview widgets on a model and compares the line widgets they hold with the lines
 * those functions give. Events, layout and animation are driven by hand. The system scheme,
 * application palette and Motion switch are shared by the whole process, so the tests that change
 * them put them back.
 */
#include "app/shell/PromptPlacementPreview.h"
#include "app/shell/SettingsPreview.h"
#include "app/shell/SettingsPreviewLine.h"
#include "app/shell/SettingsPreviewSample.h"
#include "app/shell/ShellPalette.h"
#include "app/style/ColorScheme.h"
#include "app/style/ColourEmojiFont.h"
#include "app/style/Motion.h"
#include "app/support/AnimationClock.h"
#include "app/support/AppTestSupport.h"
#include "support/MissingTool.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <QDateTime>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPalette>
#include <QTextCharFormat>
#include <QWidget>

#include <cmath>
#include <set>

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

using Inputs = SettingsPreview::Inputs;

// Ends each line with a line feed; serves both as the text that contains searches and as the dump
// in failure messages.
std::string joined(const std::vector<SettingsPreview::Line>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line.text.toStdString() + "\n";
    return text;
}

// A plain, case-sensitive search over the lines' text; ids and formats are not looked at.
bool contains(const std::vector<SettingsPreview::Line>& lines, const std::string& part)
{
    return joined(lines).find(part) != std::string::npos;
}

// The id is given the count 0 without looking for repeats, so lines made here have distinct ids
// only if their texts differ.
SettingsPreview::Line line(const char* text)
{
    return SettingsPreview::Line{QString::fromUtf8(text) + "#0", QString::fromUtf8(text), {}};
}

}  // namespace

TEST(SettingsPreview, RepeatedLinesGetCountedIdsAndBlankLinesKeepTheirHeight)
{
    // Splits into "a", empty, "b", empty, "a"; the final line feed does not open a sixth line. The
    // number in an id counts earlier lines of the same text, so the second "a" is "a#1". A blank
    // line takes its id from the empty text but shows a space, which keeps it as tall as a line.
    const auto lines = SettingsPreview::splitLines(QStringLiteral("a\n\nb\n\na\n"), {});
    ASSERT_EQ(lines.size(), 5u);
    const char* ids[] = {"a#0", "#0", "b#0", "#1", "a#1"};
    const char* texts[] = {"a", " ", "b", " ", "a"};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].id.toStdString(), ids[i]);
        EXPECT_EQ(lines[i].text.toStdString(), texts[i]);
        EXPECT_TRUE(lines[i].formats.isEmpty());
    }
}

TEST(SettingsPreview, RunsAreCutAtLineEndsAndShiftedIntoTheirLine)
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // One run across the line feed: each line keeps its own part.
    const QString text = QStringLiteral("head\nbody");
    // The run starts at 2 and is 5 long, so it covers "ad", the line feed and "bo". The first line
    // gets start 2, length 2; the second gets start 0, length 2, counted from its own beginning;
    // the line feed's share belongs to neither.
    const auto lines = SettingsPreview::splitLines(text, SettingsPreview::converted(text, {{2, 5, bold}}));
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].formats.size(), 1);
    EXPECT_EQ(lines[0].formats[0].start, 2);
    EXPECT_EQ(lines[0].formats[0].length, 2);
    ASSERT_EQ(lines[1].formats.size(), 1);
    EXPECT_EQ(lines[1].formats[0].start, 0);
    EXPECT_EQ(lines[1].formats[0].length, 2);
}

TEST(SettingsPreview, ConversionKeepsWeightColoursAndStrikeOnly)
{
    // One source format and what should be left of it after conversion.
    struct Case {
        const char* name;
        QTextCharFormat source;
        QFont::Weight weight;
        int pixelSize;
        bool strike;
        bool foreground;
        bool background;
    };
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat semibold;
    semibold.setFontWeight(QFont::DemiBold);
    // An explicit pixel size survives, so this run stays at 14 while the others, which name none,
    // get 12.
    semibold.setProperty(QTextFormat::FontPixelSize, 14);
    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    struck.setForeground(QColor(Qt::gray));
    // The link and, further down, the user property are put in to show that conversion strips them
    // while the strike and colours of the same run are kept.
    struck.setAnchorHref(QStringLiteral("ostrel-unredact://1"));
    QTextCharFormat flagged;
    flagged.setBackground(QColor(255, 165, 0, 64));
    flagged.setProperty(QTextFormat::UserProperty, QStringLiteral("creditCard"));
    const Case cases[] = {
        {"plain run", QTextCharFormat(), QFont::Normal, 12, false, false, false},
        {"bold", bold, QFont::DemiBold, 12, false, false, false},
        {"semibold day header", semibold, QFont::DemiBold, 14, false, false, false},
        {"redacted", struck, QFont::Normal, 12, true, true, false},
        {"flagged", flagged, QFont::Normal, 12, false, false, true},
    };
    const QString text = QStringLiteral("0123456789");
    for (const Case& c : cases) {
        // The run covers positions 1 to 4 of ten characters, so it fits and must come back as
        // exactly one run.
        const auto converted = SettingsPreview::converted(text, {{1, 4, c.source}});
        ASSERT_EQ(converted.size(), 1) << c.name;
        const QTextCharFormat& format = converted[0].format;
        EXPECT_EQ(format.fontWeight(), c.weight) << c.name;
        EXPECT_EQ(format.font().pixelSize(), c.pixelSize) << c.name;
        // The sources set no family, so the fixed-width font has to come from the conversion
        // itself.
        EXPECT_EQ(format.font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()) << c.name;
        EXPECT_EQ(format.fontStrikeOut(), c.strike) << c.name;
        EXPECT_EQ(format.hasProperty(QTextFormat::ForegroundBrush), c.foreground) << c.name;
        EXPECT_EQ(format.hasProperty(QTextFormat::BackgroundBrush), c.background) << c.name;
        EXPECT_FALSE(format.isAnchor()) << c.name;
        EXPECT_FALSE(format.hasProperty(QTextFormat::UserProperty)) << c.name;
    }
    // A run that does not fit the text is dropped; the text stays whole.
    EXPECT_TRUE(SettingsPreview::converted(text, {{8, 5, bold}}).isEmpty());
}

TEST(SettingsPreview, SampleTimesFallOnTheFourteenthOfMarchLocal)
{
    // Formats in the machine's local time. The expected strings are fixed, so they hold in every
    // time zone only if the sample's dates are built from local time as well.
    const auto hhmm = [](Date date) {
        return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(date.unixSeconds)).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
    };
    std::vector<std::string> group;
    for (const auto& record : PreviewSample::groupRecords())
        group.push_back(hhmm(record.date));
    // Comparing whole vectors checks the number and order of the records together with their
    // times.
    EXPECT_EQ(group, (std::vector<std::string>{"2026-03-14 18:02", "2026-03-14 18:03", "2026-03-14 18:06",
                                               "2026-03-14 18:11"}));
    // At 18:08 the event falls between the third group message, 18:06, and the fourth, 18:11.
    EXPECT_EQ(hhmm(PreviewSample::events().front().date), "2026-03-14 18:08");
    std::vector<std::string> sensitive;
    for (const auto& record : PreviewSample::sensitiveRecords())
        sensitive.push_back(hhmm(record.date));
    EXPECT_EQ(sensitive, (std::vector<std::string>{"2026-03-14 18:02", "2026-03-14 18:04", "2026-03-14 18:05",
                                                   "2026-03-14 18:07", "2026-03-14 18:08"}));
}

TEST(SettingsPreview, TargetSideIsOnlyTheOtherPersonOfTheOneToOneSample)
{
    for (const auto& record : PreviewSample::groupRecords())
        EXPECT_FALSE(record.isTarget) << *record.guid;
    // Equality checks both directions: "Them" must be the target, and nobody else may be.
    for (const auto& record : PreviewSample::sensitiveRecords())
        EXPECT_EQ(record.isTarget, record.speaker == "Them") << *record.guid;
}

TEST(SettingsPreview, EachTranscriptSettingShowsInTheGroupSample)
{
    const Inputs defaults;
    // The default rendering is shown to contain each text first; without that, its absence after a
    // setting changes would prove nothing.
    const auto base = SettingsPreview::lines(SettingsPreview::Sample::group, defaults);
    ASSERT_FALSE(base.empty());
    EXPECT_TRUE(contains(base, "Cabin trip")) << joined(base);
    EXPECT_TRUE(contains(base, "[photo]")) << joined(base);
    EXPECT_TRUE(contains(base, "Maya added Alex to the conversation.")) << joined(base);
    EXPECT_TRUE(contains(base, "\U0001F44D")) << joined(base);

    // Each variation starts from a fresh copy of the defaults, so that only one setting differs
    // from the base.
    Inputs noEvents = defaults;
    noEvents.showSystemEvents = false;
    EXPECT_FALSE(contains(SettingsPreview::lines(SettingsPreview::Sample::group, noEvents),
                          "Maya added Alex to the conversation."));
    Inputs noReactions = defaults;
    noReactions.trim.dropReactions = true;
    EXPECT_FALSE(contains(SettingsPreview::lines(SettingsPreview::Sample::group, noReactions), "\U0001F44D"));
    Inputs anonymous = defaults;
    anonymous.anonymizeSpeakers = true;
    const auto hidden = SettingsPreview::lines(SettingsPreview::Sample::group, anonymous);
    // The base names Maya in its event line, so the name has to go from the events as well as from
    // the speakers.
    EXPECT_FALSE(contains(hidden, "Maya")) << joined(hidden);
    EXPECT_FALSE(contains(hidden, "Thompson")) << joined(hidden);

    // Ids stay unique within one rendering.
    std::set<QString> ids;
    // insert reports false for an id already in the set, so the message names the second line that
    // carries it.
    for (const auto& line : base)
        EXPECT_TRUE(ids.insert(line.id).second) << line.id.toStdString();
}

TEST(SettingsPreview, RemovalsShowInTheSensitiveSample)
{
    Inputs inputs;
    // With no scrubber enabled both contact details must be readable, which makes their
    // disappearance below the scrubbers' doing.
    const auto plain = SettingsPreview::lines(SettingsPreview::Sample::sensitive, inputs);
    EXPECT_TRUE(contains(plain, "415-555-0142")) << joined(plain);
    EXPECT_TRUE(contains(plain, "maya@example.com")) << joined(plain);
    inputs.enabledScrubbers.insert(ScrubberCategory::phone);
    inputs.enabledScrubbers.insert(ScrubberCategory::email);
    const auto removed = SettingsPreview::lines(SettingsPreview::Sample::sensitive, inputs);
    EXPECT_FALSE(contains(removed, "415-555-0142")) << joined(removed);
    EXPECT_FALSE(contains(removed, "maya@example.com")) << joined(removed);
    EXPECT_TRUE(contains(removed, "[redacted]")) << joined(removed);
}

TEST(SettingsPreview, ColourerRunsReachTheLines)
{
    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    const SettingsPreview::Colorizer colorizer = [&](const QString& text, const Transcript::RenderResult&, ColorScheme) {
        // One run over the entire text, line feeds included, so every line with words should
        // receive exactly one piece of it.
        return QList<QTextLayout::FormatRange>{{0, static_cast<int>(text.size()), struck}};
    };
    const auto lines = SettingsPreview::lines(SettingsPreview::Sample::group, Inputs{}, colorizer);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        // A blank line shows a space that stands for no character of the rendered text, so no part
        // of the run can fall on it.
        if (line.text == QLatin1String(" "))
            EXPECT_TRUE(line.formats.isEmpty());
        else
            ASSERT_EQ(line.formats.size(), 1) << line.text.toStdString();
    }
}

TEST(SettingsPreview, TheRawViewsColoursMarkFlaggedItemsInEitherAppearance)
{
    Inputs inputs;
    // Every detector is on but no scrubber, so items are flagged and nothing is redacted; that is
    // why a strike anywhere in the loop is an error.
    inputs.enabledDetectors = SecretCategorySet::all();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const auto lines =
            SettingsPreview::lines(SettingsPreview::Sample::sensitive, inputs, SettingsPreview::colorizer(), scheme);
        bool flagged = false;
        std::set<QRgb> colours;
        for (const auto& line : lines)
            for (const QTextLayout::FormatRange& range : line.formats) {
                EXPECT_FALSE(range.format.fontStrikeOut()) << "nothing is redacted, yet struck: " << line.text.toStdString();
                flagged = flagged || range.format.hasProperty(QTextFormat::BackgroundBrush);
                // Foregrounds are collected by their opaque RGB value, so shades that differ only
                // in alpha count as one colour.
                if (range.format.hasProperty(QTextFormat::ForegroundBrush))
                    colours.insert(range.format.foreground().color().rgb());
            }
        EXPECT_TRUE(flagged) << "no flagged item is highlighted: " << joined(lines);
        EXPECT_GE(colours.size(), 2U) << "the lines are of one colour";
        if (scheme == ColorScheme::dark) {
            // Checked for the dark scheme only, as black is a fair text colour on light paper.
            EXPECT_EQ(colours.count(QColor(Qt::black).rgb()), 0U) << "black text on the dark sheet";
        }
    }
}

TEST(PromptPlacementPreview, KeepsTheLastTwoWordedLinesAndTrimsThePrompt)
{
    const std::vector<SettingsPreview::Line> lines = {line("first"), line("second"), line(" "), line("third"),
                                                      line("  ")};
    // Lines of nothing but spaces are passed over, so "second" and "third" are kept although a
    // blank stands between them, and they stay in their original order.
    const auto tail = PromptPlacementPreview::tail(lines);
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0].text.toStdString(), "second");
    EXPECT_EQ(tail[1].text.toStdString(), "third");
    // With fewer than two worded lines the tail is shorter, down to empty; it is not padded.
    EXPECT_EQ(PromptPlacementPreview::tail({line("only"), line(" ")}).size(), 1u);
    EXPECT_TRUE(PromptPlacementPreview::tail({line(" ")}).empty());

    struct Case {
        const char* typed;
        const char* shown;
        bool placeholder;
    };
    const Case cases[] = {
        {"", "Your prompt goes here.", true},
        {"  \n\t \n", "Your prompt goes here.", true},
        {"\n  Summarize this.  \n", "Summarize this.", false},
        {"1\n2\n3\n4\n5\n6", "1\n2\n3\n4", false},
    };
    for (const Case& c : cases) {
        // White space is trimmed at both ends before anything else counts: input of only spaces,
        // tabs and line feeds gets the placeholder, just as empty input does. Of six typed lines
        // the first four are shown, with no mark for the rest.
        const auto prompt = PromptPlacementPreview::prompt(QString::fromUtf8(c.typed));
        EXPECT_EQ(prompt.text.toStdString(), c.shown) << '"' << c.typed << '"';
        EXPECT_EQ(prompt.placeholder, c.placeholder) << '"' << c.typed << '"';
    }
}

// The transcript lines above the prompt keep to one line each: one too long for the preview's
// width ends in "…" where it is cut, none is cut off without it.
TEST(PromptPlacementPreview, ALineTooLongForTheWidthEndsInAnEllipsis)
{
    // Declared first and so destroyed last, after the preview and the model that depend on it.
    test::ModelHome home;
    std::unique_ptr<AppModel> model = home.makeModel();
    PromptPlacementPreview preview(*model);
    preview.resize(372, 300);
    preview.show();
    // Lets the layout run, since the loop below reads each line's real width and height.
    QCoreApplication::processEvents();
    const auto lines = preview.findChildren<SettingsPreviewLine*>();
    ASSERT_FALSE(lines.isEmpty());
    bool cut = false;
    for (const SettingsPreviewLine* line : lines) {
        const QString shown = line->shownAt(line->width()).text;
        const QFontMetricsF metrics(SettingsPreviewLine::baseFont());
        // One line of text and the spacing each line keeps below it.
        EXPECT_LE(line->height(), std::ceil(metrics.height() + SettingsPreviewLine::lineSpacing))
            << shown.toStdString() << ": more than one line";
        if (shown != line->line().text) {
            cut = true;
            EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026"))) << shown.toStdString();
            // chopped(1) takes off the ellipsis, which is a single UTF-16 unit; what remains must
            // be the unchanged beginning of the full text.
            EXPECT_TRUE(line->line().text.startsWith(shown.chopped(1))) << shown.toStdString();
        }
    }
    // Makes sure at least one line was cut, since otherwise the ellipsis checks above would never
    // have run.
    EXPECT_TRUE(cut) << "the sample's event line is longer than the preview is wide";
}

// A window given its scheme after its previews were made (the theme setting, or a change of it
// while Settings is open) has them colour their lines for that scheme, not the desktop's.
TEST(SettingsPreview, BothPreviewsColourTheirLinesForTheSchemeTheirWindowTakes)
{
    test::ModelHome home;
    std::unique_ptr<AppModel> model = home.makeModel();
    // Reads the lines from the child widgets in the order findChildren gives them, so the
    // comparisons below check their order too.
    const auto linesOf = [](const QWidget& preview) {
        std::vector<SettingsPreview::Line> shown;
        for (const SettingsPreviewLine* line : preview.findChildren<SettingsPreviewLine*>())
            shown.push_back(line->line());
        return shown;
    };
    const QPalette before = QApplication::palette();
    for (const ColorScheme desktop : {ColorScheme::light, ColorScheme::dark}) {
        // The window always takes the opposite of the desktop's scheme, so colours taken from the
        // wrong one of the two cannot match.
        const ColorScheme own = desktop == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        // The desktop's scheme comes with the application's palette, as the application sets them.
        setSystemColorScheme(desktop);
        QApplication::setPalette(shellPalette(desktop));
        QWidget window;
        // Both previews are created before the window gets its own scheme, so they first exist
        // under the desktop's and have to recolour afterwards. The window owns them and deletes
        // them at the end of each pass.
        auto* transcript = new SettingsPreview(*model, SettingsPreview::Sample::group, &window);
        auto* placement = new PromptPlacementPreview(*model, &window);
        applyWindowScheme(&window, own);

        // Built from the same model inputs as the previews, which leaves the scheme as the only
        // thing that can differ.
        const auto group = SettingsPreview::lines(SettingsPreview::Sample::group, Inputs::of(*model),
                                                  SettingsPreview::colorizer(), own);
        // If both schemes gave equal lines, the checks below would pass even for a preview that
        // ignored its window.
        ASSERT_NE(group, SettingsPreview::lines(SettingsPreview::Sample::group, Inputs::of(*model),
                                                SettingsPreview::colorizer(), desktop))
            << "the schemes colour the sample alike";
        // shownLines is the preview's own account and linesOf reads the widgets on display; both
        // must agree with the expected lines.
        EXPECT_EQ(transcript->shownLines(), group) << "transcript preview, window " << static_cast<int>(own);
        EXPECT_EQ(linesOf(*transcript), group) << "transcript preview's lines, window " << static_cast<int>(own);
        EXPECT_EQ(linesOf(*placement), PromptPlacementPreview::tail(group))
            << "placement preview, window " << static_cast<int>(own);
    }
    // Drops the forced scheme and restores the saved palette, as both would otherwise carry over
    // into later tests.
    setSystemColorScheme(std::nullopt);
    QApplication::setPalette(before);
}

TEST(SettingsPreview, LinesThatFadeOutLeaveThePreviewWhenTheFadeEnds)
{
    const bool wasInstant = Motion::instant();
    // With instant motion off, a line leaves through a fade, which is the path this test is about.
    Motion::setInstant(false);
    test::AnimationClock clock;
    test::ModelHome home;
    std::unique_ptr<AppModel> model = home.makeModel();
    {
        // The inner block destroys the preview before the model it was built on is reset below.
        SettingsPreview preview(*model, SettingsPreview::Sample::group);
        const auto lineWidgets = [&] { return preview.findChildren<SettingsPreviewLine*>().size(); };
        const qsizetype shownAtFirst = lineWidgets();
        // At rest there is one widget for each shown line; this is the balance that every later
        // count is held against.
        ASSERT_EQ(shownAtFirst, static_cast<qsizetype>(preview.shownLines().size()));
        // Turning system events off and on again twice: each time their line fades out.
        for (int round = 0; round < 2; ++round) {
            model->setShowSystemEvents(false);
            clock.advance(2000);
            // A widget given to deleteLater goes only when its DeferredDelete event is delivered.
            // No event loop runs here to do that, so the events are sent by hand before the
            // widgets are counted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(lineWidgets(), static_cast<qsizetype>(preview.shownLines().size()))
                << "a faded line stays in the preview, keeping its height";
            model->setShowSystemEvents(true);
            clock.advance(2000);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // After two rounds the count must be back where it began, with no line left over and none
        // missing.
        EXPECT_EQ(lineWidgets(), shownAtFirst);
    }
    home.settle();
    model.reset();
    Motion::setInstant(wasInstant);
}

// Both samples fit the room a Settings tab gives its preview: nothing scrolls, and no bar
// shows over the paper.
TEST(SettingsPreview, ASampleThatFitsItsPaperNeitherScrollsNorShowsABar)
{
    test::ModelHome home;
    std::unique_ptr<AppModel> model = home.makeModel();
    for (const SettingsPreview::Sample sample : {SettingsPreview::Sample::group, SettingsPreview::Sample::sensitive}) {
        SettingsPreview preview(*model, sample);
        preview.resize(370, 520);
        preview.show();
        QCoreApplication::processEvents();
        auto* scroll = preview.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // Adds up the height each line needs at its present width, to compare with the room in the
        // viewport.
        int lines = 0;
        for (const SettingsPreviewLine* line : preview.findChildren<SettingsPreviewLine*>())
            lines += line->heightForWidth(line->width());
        // A precondition and not the result: if the lines did not fit, a scrolling preview would
        // be right and the checks below would mean nothing.
        ASSERT_LT(lines + 32, scroll->viewport()->height()) << "the lines should fit this paper";
        // A maximum of 0 means there is no distance to scroll. The bar's visibility is checked
        // separately because a bar can be shown with nothing to scroll.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << static_cast<int>(sample);
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << static_cast<int>(sample);
    }
    home.settle();
    model.reset();
}

// A preview line sets its emoji in the colour emoji font, as the transcript does: drawn in
// colour, not as the text face's black outline of the same character, whether the colourer
// styled the words around it or not.
TEST(SettingsPreview, EmojiInALineAreDrawnInColour)
{
    // Without the font no emoji can come out in colour, so the test is skipped and not failed.
    OSTREL_SKIP_WITHOUT(ColourEmoji::installed(), "the colour emoji font");
    // Both symbols also exist as plain text characters; the U+FE0F after each asks for the emoji
    // form.
    const QString text = QString::fromUtf8("9:41 Ann: see you \u2764\uFE0F tomorrow \u2708\uFE0F");
    QTextCharFormat named;
    named.setFont(SettingsPreviewLine::baseFont());
    named.setFontWeight(QFont::Bold);
    struct Case {
        const char* what;
        QList<QTextLayout::FormatRange> formats;
    };
    const Case cases[] = {
        {"no runs", {}},
        {"the speaker styled", {{5, 3, named}}},
    };
    for (const Case& c : cases) {
        SettingsPreviewLine shown(SettingsPreview::Line{text + "#0", text, c.formats});
        // Takes the height the line asks for at this width, so that both emoji are inside the
        // picture.
        shown.resize(420, shown.heightForWidth(420));
        const QImage picture = shown.grab().toImage();
        int coloured = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // Only solid, strongly coloured and fairly bright pixels count. Black or grey ink
                // has no saturation, so words and outline symbols add nothing to the total.
                if (pixel.alpha() > 200 && pixel.hsvSaturation() > 150 && pixel.value() > 120)
                    ++coloured;
            }
        EXPECT_GT(coloured, 20) << c.what << ": " << coloured << " coloured pixels";
    }
}
