#include "ostrelkit/transcript/Transcript.h"

#include "support/TextChecks.h"
#include "support/TranscriptTestSupport.h"

#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::Transcript;

namespace {

// A small transcript: a plain body, a two-line body, a body with a redaction, a note.
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        redactions_.add({"c", IntRange{5, 8}});
        redactions_.add({"d", std::nullopt});
        records_ = {
            test::record("a", 1'700'000'000, "Me", "hello there"),
            test::record("b", 1'700'000'060, "Them", "first\nsecond"),
            test::record("c", 1'700'000'120, "Me", "code 123 ok"),
            test::record("d", 1'700'000'180, "Me", "gone"),
        };
        const auto utc = test::zone("UTC");
        result_ = compactText({.records = records_, .number = "Alex", .redactions = &redactions_,
                               .timeZone = utc.get()});
    }

    OutputRange find(std::u16string_view needle) const
    {
        EXPECT_TRUE(test::hasText(result_.text(), needle));
        const auto at = result_.text().find(needle);
        return {static_cast<int64_t>(at), static_cast<int64_t>(needle.size())};
    }

    RedactionSet redactions_;
    std::vector<MessageRecord> records_;
    RenderResult result_;
};

Redaction ranged(const std::string& guid, int64_t lower, int64_t upper) { return {guid, IntRange{lower, upper}}; }

}  // namespace

TEST_F(SelectionTest, SpansAndMarks)
{
    ASSERT_EQ(result_.spans().size(), 3u);
    EXPECT_EQ(result_.spans()[0].outputBody, find(u"hello there"));
    EXPECT_EQ(result_.spans()[1].outputBody, find(u"first\n        second"));
    EXPECT_EQ(result_.spans()[2].outputBody, find(u"code [redacted] ok"));
    ASSERT_EQ(result_.redactedMarks().size(), 2u);
    EXPECT_EQ(result_.redactedMarks()[0], (RedactedMark{find(u"[redacted]"), ranged("c", 5, 8)}));
    EXPECT_EQ(result_.redactedMarks()[1], (RedactedMark{find(u"[redacted message]"), Redaction{"d", std::nullopt}}));
    EXPECT_TRUE(result_.bodyMap("a")->isPlainCopy());
    EXPECT_EQ(result_.bodyMap("b")->sourceToOutput(6), 14);
    EXPECT_FALSE(result_.bodyMap("d").has_value());
    EXPECT_EQ(result_.bodyMaps().size(), 3u);
}

TEST_F(SelectionTest, SelectionsBackToRedactions)
{
    const OutputRange hello = find(u"hello there");
    const OutputRange two = find(u"first\n        second");
    const OutputRange code = find(u"code [redacted] ok");
    const OutputRange token = find(u"[redacted]");
    struct Case {
        const char* what;
        OutputRange selection;
        std::vector<Redaction> expected;
    };
    const Case cases[] = {
        {"empty", {hello.location + 2, 0}, {}},
        {"inside one body", {hello.location + 6, 5}, {ranged("a", 6, 11)}},
        {"the whole body exactly", hello, {Redaction{"a", std::nullopt}}},
        {"the body and its line prefix", {hello.location - 9, hello.length + 9}, {Redaction{"a", std::nullopt}}},
        {"from one body into the next", {hello.location + 6, two.location + 3 - hello.location - 6},
         {ranged("a", 6, 11), ranged("b", 0, 3)}},
        {"the second line", {two.location + 14, 6}, {ranged("b", 6, 12)}},
        {"indent and second line", {two.location + 6, 10}, {ranged("b", 6, 8)}},
        {"only the indent", {two.location + 7, 5}, {}},
        {"from inside a token past it", {token.location + 4, code.end() - token.location - 4}, {ranged("c", 5, 11)}},
        {"inside a token only", {token.location + 2, 5}, {}},
        {"ending inside a token", {code.location, 7}, {ranged("c", 0, 5)}},
        {"a note", find(u"[redacted message]"), {}},
        {"a header line", find(u"# Messages transcript with Alex"), {}},
        {"outside the text", {100'000, 5}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(result_.redactions(c.selection), c.expected) << c.what;
}

TEST(RenderResult, MemberwiseAndEmpty)
{
    EXPECT_TRUE(RenderResult::empty().text().empty());
    EXPECT_TRUE(RenderResult::empty().redactions({0, 10}).empty());

    // A span without a body map yields nothing for a partial selection, a whole one for a cover.
    const RenderResult result(u"xx body yy", {{"g", {3, 4}}}, {}, {}, {{"other", OffsetMap(1, {}, u"z")}});
    EXPECT_TRUE(result.redactions({4, 2}).empty());
    EXPECT_EQ(result.redactions({0, 10}), (std::vector<Redaction>{{"g", std::nullopt}}));
    EXPECT_TRUE(result.bodyMap("other").has_value());
    EXPECT_FALSE(result.bodyMap("g").has_value());
}

namespace {

// Spans over guids that share their first eight bytes, differ only past them or in a
// padding zero, and come again within a part and across parts; every span has a map of its
// own, so a guid's lookup tells which of its spans it found.
void addSpans(RenderResultBuilder& builder, size_t first, size_t last)
{
    static const std::string guids[] = {
        "",         "a",         std::string("a\0", 2), "ab",       "abcdefgh", "abcdefgh0",
        "abcdefgh1", "abcdefgi", "B",                    "\xC3\xA9", "zzzzzzzzzzzz", "abcdefgh0a",
    };
    static constexpr std::u16string_view source = u"0123456789abcdef";
    for (size_t i = first; i < last; ++i) {
        const std::string& guid = guids[(i * 7 + i / 5) % std::size(guids)];
        const auto length = static_cast<int64_t>(4 + i % 9);
        const auto at = static_cast<int64_t>(builder.text().size());
        if (i % 3 == 0) {
            builder.text().append(static_cast<size_t>(length), u'x');
            builder.addPlainSpan({guid, {at, length}});
            continue;
        }
        OffsetMap map(length, {{IntRange{1, 3}, static_cast<int64_t>(1 + i % 11)}},
                      source.substr(0, static_cast<size_t>(length)));
        const int64_t written = map.outputLength();
        builder.text().append(static_cast<size_t>(written), u'y');
        builder.addSpan({guid, {at, written}}, std::move(map));
    }
}

}  // namespace

// Parts that ordered their guids on their own are merged into the order one sort of all
// guids gives: every guid finds the map of its last span.
TEST(RenderResultBuilder, PartsOrderedOnTheirOwnFindWhatOneBuilderFinds)
{
    constexpr size_t spans = 240;
    RenderResultBuilder whole;
    whole.text() = u"header\n";
    addSpans(whole, 0, spans);
    const RenderResult expected = whole.finish();

    struct Case {
        const char* what;
        std::vector<size_t> cuts;  // where each part starts after the first
        bool everyPartOrdered;
    };
    std::vector<size_t> everySpan;
    for (size_t i = 1; i < spans; ++i)
        everySpan.push_back(i);
    const Case cases[] = {
        {"one part", {}, true},
        {"two parts", {120}, true},
        {"five uneven parts, one of them empty", {3, 40, 40, 199}, true},
        {"a span a part", everySpan, true},
        {"one part not ordered: one sort of all", {60, 130}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<size_t> starts{0};
        starts.insert(starts.end(), c.cuts.begin(), c.cuts.end());
        std::vector<RenderResultBuilder> parts(starts.size());
        for (size_t p = 0; p < starts.size(); ++p) {
            addSpans(parts[p], starts[p], p + 1 < starts.size() ? starts[p + 1] : spans);
            if (c.everyPartOrdered || p != 1)
                parts[p].sortGuids();
        }
        RenderResultBuilder joined;
        joined.text() = u"header\n";
        joined.append(parts, 2);
        const RenderResult result = joined.finish();
        EXPECT_TRUE(result == expected);
        for (const RenderSpan& span : expected.spans())
            EXPECT_EQ(result.bodyMap(span.guid), expected.bodyMap(span.guid)) << span.guid;
    }
}

TEST(TranscriptHelpers, CommaReactionsStatsAliases)
{
    const std::pair<int64_t, std::string> commas[] = {
        {0, "0"}, {999, "999"}, {1234, "1,234"}, {1234567, "1,234,567"}, {-1234, "-1,234"}, {-123, "-123"}};
    for (const auto& [value, text] : commas)
        EXPECT_EQ(comma(value), text);

    const std::vector<Reaction> reactions{{"Them", "👍"}, {"Me", "❤️"}};
    EXPECT_EQ(formatReactions({}, {}), "");
    EXPECT_EQ(formatReactions(reactions, {}), "  [Them: 👍] [Me: ❤️]");
    EXPECT_EQ(formatReactions(reactions, {{"Me", "P1"}}), "  [Them: 👍] [P1: ❤️]");

    std::vector<MessageRecord> records{test::record("a", 0, "Them", "hi"), test::record("b", 1, "Ann", "[photo]")};
    records[0].reactions = {{"Me", "👍"}, {"Bo", "😂"}};
    records[1].hadAttachment = true;
    EXPECT_EQ(stats(records), (Stats{2, 2, 1}));

    // "Me" is P1 even though it first appears as a reaction; unseen known names come last.
    EXPECT_EQ(anonymizationMap(records, {{"Zed", {}}, {"Ann", {}}, {"Cy", {}}}),
              (AliasMap{{"Me", "P1"}, {"Them", "P2"}, {"Bo", "P3"}, {"Ann", "P4"}, {"Cy", "P5"}, {"Zed", "P6"}}));
    EXPECT_TRUE(anonymizationMap({}, {}).empty());
}

TEST(TranscriptHelpers, LegendTokens)
{
    const std::vector<std::string> bodies{"no brackets", "[video] then [photo]", "[audio: \"hi\"]",
                                          "[genmoji: a cat]", "[location] [shared location]"};
    EXPECT_EQ(legendTokens(bodies), (std::vector<std::string>{"[photo]", "[video]", "[audio]", "[location]",
                                                              "[shared location]", "[genmoji: \u2026]"}));
    EXPECT_TRUE(legendTokens(std::vector<std::string>{"[audio: x]", "[unknown]", "[photo ]"}).empty());
}
