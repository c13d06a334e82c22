/*
 * Checks the arithmetic behind the fit answers: bytes become tokens, a window becomes a paste
 * limit, and the two decide between pasting, sending a file and neither. It also covers the date
 * presets that turn a conversation's span into a shorter range. The cases sit on the boundaries,
 * where a change of rounding or comparison shows first.
 */
#include "ostrelkit/fit/DatePreset.h"
#include "ostrelkit/fit/TokenMeter.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

TEST(TokenMeter, PasteLimitsOfTheCompiledInWindows)
{
    // The limit is 92% of the window, rounded down: 13 gives 11.96 and so 11, and a window of 1
    // leaves no room at all.
    const std::pair<int64_t, int64_t> cases[] = {
        {16'000, 14'720}, {32'000, 29'440},   {128'000, 117'760}, {200'000, 184'000},
        {400'000, 368'000}, {1'000'000, 920'000}, {0, 0}, {1, 0}, {13, 11},
    };
    for (const auto& [window, limit] : cases)
        EXPECT_EQ(pasteLimit(window), limit) << window;
}

TEST(TokenMeter, TokensAreTheUtf8BytesDividedByThreeRoundedUp)
{
    // Rounding up means that one byte more than a multiple of three costs a whole token: 3 bytes
    // make 1, 4 make 2.
    const std::pair<int64_t, int64_t> cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {3'000'000, 1'000'000},
                                                 {3'000'001, 1'000'001}};
    for (const auto& [bytes, tokens] : cases)
        EXPECT_EQ(tokenEstimate(bytes), tokens) << bytes;
    EXPECT_EQ(HeuristicEstimator().tokens("abcd"), 2);
}

TEST(TokenMeter, APayloadIsCountedInUtf8FromItsUtf16Text)
{
    struct Case {
        const char* name;
        std::u16string transcript;
        std::optional<std::string> prompt;
        int64_t tokens;
    };
    const Case cases[] = {
        {"empty, prompt ignored", u"", "Summarize", 0},
        {"ascii", u"abcd", std::nullopt, 2},
        {"two-byte letter", u"\u00e9", std::nullopt, 1},        // 2 bytes
        {"three-byte letter", u"\u20ac\u20ac", std::nullopt, 2},  // 6 bytes
        {"surrogate pair is four bytes", u"\U0001F600\U0001F600", std::nullopt, 3},  // 8 bytes
        {"lone surrogate is U+FFFD", std::u16string(1, u'\xD800') + u"a", std::nullopt, 2},  // 4 bytes
        {"prompt after two line feeds", u"abc", "caf\u00e9", 4},  // 3 + 2 + 5 bytes
        {"empty prompt body still adds the line feeds", u"abcd", "", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(payloadTokens(c.transcript, c.prompt), c.tokens) << c.name;
        // The byte count must equal the length of a real conversion, including where a lone
        // surrogate is replaced.
        EXPECT_EQ(utf8ByteCount(c.transcript), toUtf8(c.transcript).size()) << c.name;
    }
}

TEST(TokenMeter, RoutingAtTheBoundaries)
{
    struct Case {
        int64_t tokens, window, apiWindow;
        Routing routing;
    };
    // Pasting is tried first, so 0 tokens fit even a window of 0. The file limit is the full API
    // window, without the 8% kept back for pasting: 14,721 tokens still go into a window of
    // 14,721.
    const Case cases[] = {
        {14'720, 16'000, 1'050'000, Routing::paste},     // window × 0.92 fits
        {14'721, 16'000, 1'050'000, Routing::file},      // one more goes as a file
        {14'721, 16'000, 14'721, Routing::file},          // exactly the file limit
        {14'722, 16'000, 14'721, Routing::tooLong},
        {14'721, 16'000, 0, Routing::tooLong},            // no file limit at all
        {0, 0, 0, Routing::paste},
        {920'001, 1'000'000, 1'000'000, Routing::file},
        {1'000'001, 1'000'000, 1'000'000, Routing::tooLong},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(routing(c.tokens, c.window, c.apiWindow), c.routing) << c.tokens << " in " << c.window;
        // The meter must give the same routing as the free function, and fitsPaste() must be true
        // for the paste routing alone.
        const TokenMeter meter{c.tokens, c.window, "T", 1, c.apiWindow};
        EXPECT_EQ(meter.routing(), c.routing);
        EXPECT_EQ(meter.fitsPaste(), c.routing == Routing::paste);
    }
}

TEST(DatePreset, RawValuesAndRanges)
{
    // Raw values are matched exactly, case included, and unknown text gives nothing rather than a
    // default preset.
    EXPECT_EQ(datePresetFromRawValue("6mo"), DatePreset::sixMonths);
    EXPECT_EQ(datePresetFromRawValue("6MO"), std::nullopt);
    EXPECT_EQ(datePresetFromRawValue(""), std::nullopt);
    for (const DatePreset preset : allDatePresets)
        EXPECT_EQ(datePresetFromRawValue(rawValue(preset)), preset);

    // Ranges count back from the newest date of the history, not from today, and do not start
    // before the history does. A year over 200 days of messages therefore gives those 200 days,
    // while three years are cut to 365 days, or 31,536,000 seconds.
    const Date newest{1'700'000'000};
    const DateRange shortHistory{Date{newest.unixSeconds - 200 * 86'400.0}, newest};
    EXPECT_EQ(relativeRange(DatePreset::year, shortHistory), shortHistory);
    const DateRange longHistory{Date{newest.unixSeconds - 3 * 365 * 86'400.0}, newest};
    EXPECT_EQ(relativeRange(DatePreset::year, longHistory), (DateRange{Date{newest.unixSeconds - 31'536'000}, newest}));
    EXPECT_EQ(relativeRange(DatePreset::thirtyDays, longHistory)->lower, Date{newest.unixSeconds - 2'592'000});
    // These two presets have no fixed length, so there is no relative range to return.
    EXPECT_EQ(relativeRange(DatePreset::all, longHistory), std::nullopt);
    EXPECT_EQ(relativeRange(DatePreset::custom, longHistory), std::nullopt);
}

}  // namespace
