/*
 * Pins down the rules and wording behind the page, without any window or model. Plain values go
 * into functions that return a title, a verdict, a style or a choice, and most tests run a table
 * of cases through them. Where input is optional, an empty value means not known and has its own
 * expected result, apart from false or zero. The fit suggestion gets its facts through a probe of
 * callbacks, which the helpers here fill from maps.
 */
#include "app/page/CompactWords.h"
#include "app/page/FitSuggestion.h"
#include "app/page/HowMuch.h"
#include "app/page/SidebarSelection.h"
#include "app/page/SparseBannerText.h"

#include <gtest/gtest.h>

#include <map>

using namespace ostrel;

// The reason inside the Completeness picks the wording, and title and message are looked up by
// separate calls, so both are checked for each reason to keep them from drifting apart.
TEST(SparseBannerText, TitleAndMessageByReason)
{
    const Completeness stale = Completeness::sparse(Completeness::SparseReason::staleNewest);
    const Completeness shallow = Completeness::sparse(Completeness::SparseReason::shallowFloor);
    EXPECT_EQ(SparseBannerText::title(stale), "Only seeing old messages?");
    EXPECT_EQ(SparseBannerText::message(stale), "Turn on Messages in iCloud to bring your latest messages to your Mac.");
    EXPECT_EQ(SparseBannerText::title(shallow), "Only seeing recent messages?");
    EXPECT_EQ(SparseBannerText::message(shallow), "Turn on Messages in iCloud to bring your full history to your Mac.");
    // Anything else reads as the shallow case.
    EXPECT_EQ(SparseBannerText::title(Completeness::full()), "Only seeing recent messages?");
}

// Presets without a segment of their own fall under the custom segment, which then takes their
// name: sixMonths selects custom and titles it "6 months". When the preset has its own segment, or
// is custom itself, the title stays "Custom".
TEST(HowMuch, SelectedSegmentAndCustomTitleFollowThePreset)
{
    struct Case {
        DatePreset preset;
        HowMuch selected;
        const char* customTitle;
    };
    const Case cases[] = {
        {DatePreset::all, HowMuch::everything, "Custom"},
        {DatePreset::year, HowMuch::lastYear, "Custom"},
        {DatePreset::sixMonths, HowMuch::custom, "6 months"},
        {DatePreset::ninetyDays, HowMuch::custom, "3 months"},
        {DatePreset::thirtyDays, HowMuch::lastMonth, "Custom"},
        {DatePreset::custom, HowMuch::custom, "Custom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.preset)));
        EXPECT_EQ(HowMuchText::selected(c.preset, false), c.selected);
        // An open timeline selects the custom segment whatever the preset.
        EXPECT_EQ(HowMuchText::selected(c.preset, true), HowMuch::custom);
        EXPECT_EQ(HowMuchText::title(HowMuch::custom, c.preset), c.customTitle);
        // Only the custom segment's title depends on the preset; the others keep theirs whichever
        // preset is set.
        EXPECT_EQ(HowMuchText::title(HowMuch::lastYear, c.preset), "Last year");
    }
    // Every segment must survive the trip through its raw value, so a newly added one that cannot
    // be read back fails here. Text that is no segment's raw value gives nullopt and not a
    // default.
    for (const HowMuch segment : allHowMuch)
        EXPECT_EQ(HowMuchText::fromRawValue(HowMuchText::rawValue(segment)), segment);
    EXPECT_EQ(HowMuchText::fromRawValue("LastYear"), std::nullopt);
}

// The tooltip joins two optional parts, the count and the fit. With both, the count becomes a
// sentence with a full stop; alone, it has none; with neither, the tooltip is empty. The spoken
// value carries the fit and never the count. The custom segment ignores both, so even 99 messages
// that fit give its fixed hint and no spoken value.
TEST(HowMuch, TooltipAndSpokenValue)
{
    struct Case {
        HowMuch segment;
        std::optional<int64_t> count;
        std::optional<bool> fits;
        const char* help;
        std::optional<std::string> spoken;
    };
    const Case cases[] = {
        {HowMuch::everything, 12345, true, "12,345 messages. Fits in one message.", "Fits in one message"},
        {HowMuch::lastYear, 1, false, "1 messages. Too long to paste in one message.", "Too long for one message"},
        {HowMuch::lastMonth, 40, std::nullopt, "40 messages", std::nullopt},
        {HowMuch::lastMonth, std::nullopt, true, "Fits in one message.", "Fits in one message"},
        {HowMuch::everything, std::nullopt, std::nullopt, "", std::nullopt},
        {HowMuch::custom, 99, true, "Pick any stretch on the timeline", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string help = HowMuchText::help(c.segment, c.count, c.fits);
        SCOPED_TRACE(help);
        EXPECT_EQ(help, c.help);
        EXPECT_EQ(HowMuchText::spokenValue(c.segment, c.fits), c.spoken);
    }
}

// Fitting gives a filled dot and not fitting a ring, so exactly one of the two inks is set. On the
// pill either one turns white; elsewhere the fill is the success colour and the ring the secondary
// text colour.
TEST(FitDotStyle, FillOrRingByFitAndPill)
{
    using Ink = FitDotStyle::Ink;
    EXPECT_EQ(FitDotStyle::of(true, false), (FitDotStyle{Ink::success, std::nullopt}));
    EXPECT_EQ(FitDotStyle::of(true, true), (FitDotStyle{Ink::white, std::nullopt}));
    EXPECT_EQ(FitDotStyle::of(false, false), (FitDotStyle{std::nullopt, Ink::textSecondary}));
    EXPECT_EQ(FitDotStyle::of(false, true), (FitDotStyle{std::nullopt, Ink::white}));
}

namespace {

// A meter that is over on both counts: 10,000 tokens exceed the window of 8,000 as well as the
// lower paste limit, so the cases can use it for either kind of too long.
TokenMeter over()
{
    TokenMeter meter;
    meter.tokens = 10'000;
    meter.window = 8'000;  // paste limit 7,360
    meter.messageCount = 500;
    return meter;
}

// Turns two maps into the callbacks the suggestion asks. A preset missing from a map answers
// nullopt, meaning unknown, which is not the same as a preset that does not fit or has no
// messages.
FitSuggestion::Probe probe(std::map<DatePreset, bool> fits, std::map<DatePreset, int64_t> counts, bool canTrim)
{
    FitSuggestion::Probe result;
    // The maps are captured by copy, because the parameters are gone by the time the returned
    // probe is called.
    result.fits = [fits](DatePreset preset) -> std::optional<bool> {
        const auto found = fits.find(preset);
        return found == fits.end() ? std::nullopt : std::optional<bool>(found->second);
    };
    result.messageCount = [counts](DatePreset preset) -> std::optional<int64_t> {
        const auto found = counts.find(preset);
        return found == counts.end() ? std::nullopt : std::optional<int64_t>(found->second);
    };
    result.canTrim = canTrim;
    return result;
}

}  // namespace

// Presets are tried from the widest down, and one qualifies if it fits, has messages and is not
// the current one. With year as the current preset, the next is six months with its 150 messages,
// so the title is "Last 6 months fits." Trimming is offered when no preset qualifies, and nothing
// at all when trimming is not possible either.
TEST(FitSuggestion, WidestQualifyingPresetElseTrim)
{
    // The zero for ninetyDays is deliberate input: the preset is marked as fitting in two cases
    // and must still be passed over, once for thirtyDays with 20 messages and once for trimming.
    const std::map<DatePreset, int64_t> counts{{DatePreset::year, 300}, {DatePreset::sixMonths, 150},
                                               {DatePreset::ninetyDays, 0}, {DatePreset::thirtyDays, 20}};
    struct Case {
        const char* what;
        FitAnswer answer;
        bool hasEstimate;
        std::optional<TokenMeter> meter;
        DatePreset current;
        std::map<DatePreset, bool> fits;
        bool canTrim;
        // The expected title, or empty when no suggestion may be made at all.
        std::optional<std::string> title;
    };
    const std::map<DatePreset, bool> yearFits{{DatePreset::year, true}, {DatePreset::sixMonths, true},
                                              {DatePreset::thirtyDays, true}};
    const Case cases[] = {
        {"the widest that fits", FitAnswer::tooLongToPaste, true, over(), DatePreset::all, yearFits, true, "Last year fits."},
        {"never the current preset", FitAnswer::overCapacity, true, over(), DatePreset::year, yearFits, true,
         "Last 6 months fits."},
        {"a preset without messages is skipped", FitAnswer::tooLongToPaste, true, over(), DatePreset::all,
         {{DatePreset::ninetyDays, true}, {DatePreset::thirtyDays, true}}, true, "Last month fits."},
        {"none qualifies: trim", FitAnswer::tooLongToPaste, true, over(), DatePreset::all,
         {{DatePreset::ninetyDays, true}}, true, "Trim to fit."},
        {"no meter: trim only", FitAnswer::tooLongToPaste, true, std::nullopt, DatePreset::all, yearFits, true,
         "Trim to fit."},
        {"nothing to trim either", FitAnswer::tooLongToPaste, true, over(), DatePreset::all, {}, false, std::nullopt},
        {"no estimate, no suggestion", FitAnswer::tooLongToPaste, false, over(), DatePreset::all, yearFits, true,
         std::nullopt},
        {"a fitting answer offers nothing", FitAnswer::fits, true, over(), DatePreset::all, yearFits, true, std::nullopt},
        {"reading offers nothing", FitAnswer::reading, true, over(), DatePreset::all, yearFits, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto suggestion =
            FitSuggestion::of(c.answer, c.hasEstimate, c.meter, c.current, probe(c.fits, counts, c.canTrim), "Ctrl+Alt+Shift+T");
        SCOPED_TRACE(std::string(c.what) + ": " + (suggestion ? suggestion->title : "(none)"));
        EXPECT_EQ(suggestion ? std::optional(suggestion->title) : std::nullopt, c.title);
    }
    // Trimming is ruled out here, so the suggestion can only be a range, and its preset is what a
    // press would switch to.
    const auto year = FitSuggestion::of(FitAnswer::tooLongToPaste, true, over(), DatePreset::all,
                                        probe(yearFits, counts, false), "Ctrl+Alt+Shift+T");
    ASSERT_TRUE(year);
    EXPECT_EQ(year->kind, FitSuggestion::Kind::range);
    EXPECT_EQ(year->preset, DatePreset::year);
    EXPECT_EQ(year->tooltip, "Switch to last year, so the AI reads all of it");
    // Without a meter no range is considered, which leaves trimming. The shortcut passed in by the
    // caller shows up in this tooltip but not in the one for a range.
    const auto trim = FitSuggestion::of(FitAnswer::tooLongToPaste, true, std::nullopt, DatePreset::all,
                                        probe({}, counts, true), "Ctrl+Alt+Shift+T");
    ASSERT_TRUE(trim);
    EXPECT_EQ(trim->kind, FitSuggestion::Kind::trim);
    EXPECT_EQ(trim->tooltip, "Keep the most recent messages that fit (Ctrl+Alt+Shift+T)");
}

// The two answers that are too long share a symbol and a colour, so the word alone tells them
// apart. A missing topic has the same colour as those but its own symbol.
TEST(CompactWords, VerdictsLabelAndCounts)
{
    struct Case {
        FitAnswer answer;
        const char* word;
        const char* symbol;
        PaletteColor color;
    };
    const Case cases[] = {
        {FitAnswer::reading, "Reading", "hourglass", PaletteColor::textSecondary},
        {FitAnswer::noMessages, "No messages", "calendar.badge.exclamationmark", PaletteColor::textSecondary},
        {FitAnswer::needsTopic, "Needs a topic", "text.cursor", PaletteColor::meterOver},
        {FitAnswer::fits, "Fits", "checkmark.circle.fill", PaletteColor::success},
        {FitAnswer::tooLongToPaste, "Too long to paste", "exclamationmark.circle.fill", PaletteColor::meterOver},
        {FitAnswer::overCapacity, "Too long", "exclamationmark.circle.fill", PaletteColor::meterOver},
    };
    for (const Case& c : cases) {
        const CompactWords::Verdict verdict = CompactWords::verdict(c.answer);
        SCOPED_TRACE(verdict.word);
        EXPECT_EQ(verdict.word, c.word);
        EXPECT_EQ(verdict.symbol, c.symbol);
        EXPECT_EQ(verdict.color, c.color);
    }
    // The spoken label joins the range, the AI's name and the verdict's word in that order, so it
    // changes along with the words in the table above.
    EXPECT_EQ(CompactWords::accessibleLabel("Last year", "Claude", FitAnswer::fits), "Last year, Claude, Fits");
    EXPECT_EQ(CompactWords::foundCount(3), "3 found");
    EXPECT_EQ(CompactWords::redactedSentence(2), "2 redacted. You are the final reviewer.");
    // Zero still gives the full sentence, so the reminder to review does not go away when nothing
    // is redacted.
    EXPECT_EQ(CompactWords::redactedSentence(0), "0 redacted. You are the final reviewer.");
}

// The arguments are the row now selected, the conversation already open and the current search
// hits. A cleared selection, or one equal to what is open, opens nothing, so a list that merely
// refreshes does not open the same conversation again.
TEST(SidebarSelection, OnlyANewConversationIsOpenedWithItsSeed)
{
    Conversation ann;
    ann.id = "a";
    Conversation bo;
    bo.id = "b";
    // Just the second hit carries a search text: opening "b" hands on "lake" as its seed, while
    // "a" opens without one.
    const std::vector<ConversationSearch::Hit> hits{{ann, std::nullopt, "a"}, {bo, std::string("lake"), "b"}};
    EXPECT_EQ(SidebarSelection::of(std::nullopt, std::string("a"), hits), std::nullopt);
    EXPECT_EQ(SidebarSelection::of(std::string("a"), std::string("a"), hits), std::nullopt);
    EXPECT_EQ(SidebarSelection::of(std::string("a"), std::string("b"), hits), (SidebarSelection{"a", std::nullopt}));
    EXPECT_EQ(SidebarSelection::of(std::string("b"), std::nullopt, hits), (SidebarSelection{"b", std::string("lake")}));
    // An id that is not among the hits still opens; it just has no seed to bring along.
    EXPECT_EQ(SidebarSelection::of(std::string("z"), std::nullopt, hits), (SidebarSelection{"z", std::nullopt}));
}
