#include "ostrelkit/redaction/BodySplice.h"
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/transcript/NameMatcher.h"
#include "ostrelkit/transcript/Transcript.h"

#include "support/TranscriptTestSupport.h"

#include <gtest/gtest.h>

using namespace ostrel;
using Sub = BodySplice::Substitution;
using Seg = OffsetMap::Seg;

namespace {

RedactionSet redactions(const std::string& guid, std::vector<std::optional<IntRange>> ranges)
{
    RedactionSet set;
    for (const auto& range : ranges)
        set.add({guid, range});
    return set;
}

std::string spliced(const std::string& text, const RedactionSet& set, const NameMatcher* names = nullptr,
                    bool strip = false)
{
    const U16String source = toUtf16(text);
    return toUtf8(BodySplice::apply(source, BodySplice::substitutions(source, "g", set, names, strip)));
}

std::string stripped(const std::string& text)
{
    const U16String source = toUtf16(text);
    return toUtf8(BodySplice::apply(source, Transcript::placeholderStripSubstitutions(source)));
}

}  // namespace

TEST(BodySplice, RedactionsMergeWhenTheyOverlapOrTouch)
{
    struct Case {
        std::vector<std::optional<IntRange>> ranges;
        std::string expected;
    };
    const std::string body = "0123456789ABCD";
    const Case cases[] = {
        {{IntRange{2, 5}, IntRange{5, 9}}, "01[redacted]9ABCD"},
        {{IntRange{2, 5}, IntRange{7, 9}}, "01[redacted]56[redacted]9ABCD"},
        {{IntRange{7, 9}, IntRange{2, 8}}, "01[redacted]9ABCD"},
        {{IntRange{2, 9}, IntRange{3, 4}}, "01[redacted]9ABCD"},   // nested
        {{IntRange{4, 4}}, "0123456789ABCD"},                       // empty: ignored
        {{IntRange{10, 14}}, "0123456789[redacted]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spliced(body, redactions("g", c.ranges)), c.expected);

    EXPECT_EQ(BodySplice::mergedRedactions({{7, 9}, {2, 5}, {5, 6}}),
              (std::vector<Sub>{{{2, 6}, u"[redacted]", true}, {{7, 9}, u"[redacted]", true}}));
    // A message without a guid gets no tokens.
    const U16String source = toUtf16(body);
    EXPECT_TRUE(BodySplice::substitutions(source, std::nullopt, redactions("g", {IntRange{1, 2}}), nullptr, false).empty());
}

TEST(BodySplice, CoversWholeMessage)
{
    struct Case {
        std::optional<std::string> guid;
        std::string text;
        std::optional<IntRange> range;
        bool whole;
    };
    const Case cases[] = {
        {"g", "hello", std::nullopt, true},
        {"g", "hello", IntRange{0, 5}, true},
        {"g", "hello", IntRange{0, 4}, false},
        {"g", "hello", IntRange{2, 6}, true},   // reaches past the end: no longer fits
        {"g", "hello", IntRange{-1, 2}, true},
        {"g", "hello", IntRange{3, 3}, false},  // empty inside the body
        {"g", "h\xF0\x9F\x98\x80", IntRange{0, 3}, true},  // UTF-16 length: the emoji is two units
        {std::nullopt, "hello", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const MessageRecord record = test::record(c.guid, 0, "Me", c.text);
        RedactionSet set;
        set.add({"g", c.range});
        EXPECT_EQ(BodySplice::coversWholeMessage(record, set), c.whole) << c.text;
    }
    // A range past the end is not spliced: the caller hides the whole message instead.
    EXPECT_EQ(spliced("hello", redactions("g", {IntRange{2, 6}})), "hello");
}

TEST(BodySplice, ConflictsStartFirstWinsRedactionBeforeStripBeforeAlias)
{
    const NameMatcher names({{"Ann Lee", "P2"}}, {});
    // An alias that overlaps a redaction goes; the redaction token stands. The whole name
    // was the match there, so its second word is not replaced on its own either.
    EXPECT_EQ(spliced("Hi Ann Lee!", redactions("g", {IntRange{5, 7}}), &names), "Hi An[redacted]Lee!");
    EXPECT_EQ(spliced("Lee, Ann Lee!", redactions("g", {IntRange{6, 8}}), &names), "P2, A[redacted] Lee!");
    EXPECT_EQ(spliced("Hi Ann Lee!", RedactionSet(), &names), "Hi P2!");

    // At one start, the earlier of the input wins; otherwise the one that starts first.
    const std::vector<Sub> subs{
        {{3, 8}, u"A", false}, {{3, 5}, u"B", false}, {{1, 4}, u"C", false}, {{8, 9}, u"D", false}};
    EXPECT_EQ(BodySplice::deduped(subs), (std::vector<Sub>{{{1, 4}, u"C", false}, {{8, 9}, u"D", false}}));
    EXPECT_EQ(BodySplice::deduped({subs[0], subs[1]}), (std::vector<Sub>{subs[0]}));

    // A strip and an alias at one start: the strip wins.
    const NameMatcher photo({{"Photo", "P3"}}, {{"Photo", {"photo]"}}});
    EXPECT_EQ(spliced("[photo] hi", RedactionSet(), &photo, true), "hi");
}

TEST(BodySplice, ApplyLeavesOutWhatDoesNotFit)
{
    const U16String source = u"abcdef";
    EXPECT_EQ(BodySplice::apply(source, {}), source);
    EXPECT_EQ(BodySplice::apply(source, {{{4, 6}, u"Y", false}, {{0, 2}, u"X", false}}), u"XcdY");
    // Overlapping or out-of-range substitutions are skipped rather than corrupting the text.
    EXPECT_EQ(BodySplice::apply(source, {{{0, 3}, u"X", false}, {{2, 4}, u"Y", false}, {{5, 9}, u"Z", false}}),
              u"Xdef");
}

TEST(OffsetMap, PiecesAndPositions)
{
    // "ab", line feed, "cd": the second line starts after the eight-space indent.
    const OffsetMap lines = BodySplice::offsetMap(u"ab\ncd", {});
    EXPECT_EQ(lines.segs(), (std::vector<Seg>{{0, 3, 0, false}, {3, 5, 11, false}, {5, 5, 13, false}}));
    EXPECT_EQ(lines.sourceToOutput(4), 12);
    EXPECT_EQ(lines.sourceToOutput(3), 11);
    EXPECT_FALSE(lines.isPlainCopy());

    const U16String body = u"Code: 123 thanks";
    const OffsetMap redacted = BodySplice::offsetMap(body, {{{6, 9}, u"[redacted]", true}});
    const std::pair<int64_t, int64_t> table[] = {{0, 0}, {5, 5}, {6, 6}, {7, 6}, {8, 6}, {9, 16}, {16, 23},
                                                 {-4, 0}, {99, 23}};
    for (const auto& [source, output] : table)
        EXPECT_EQ(redacted.sourceToOutput(source), output) << source;
    EXPECT_EQ(redacted.redactedSourceRanges(), (std::vector<IntRange>{{6, 9}}));

    const OffsetMap plain = BodySplice::offsetMap(u"plain", {});
    EXPECT_EQ(plain.segs(), (std::vector<Seg>{{0, 5, 0, false}, {5, 5, 5, false}}));
    EXPECT_TRUE(plain.isPlainCopy());
    EXPECT_EQ(BodySplice::offsetMap(u"", {}).segs(), (std::vector<Seg>{{0, 0, 0, false}}));

    // A replacement after the second line feed of a three-line body.
    const U16String three = u"a\nb\nsecret";
    const OffsetMap after = BodySplice::offsetMap(three, {{{4, 10}, u"[redacted]", true}});
    EXPECT_EQ(after.segs(), (std::vector<Seg>{{0, 2, 0, false}, {2, 4, 10, false}, {4, 10, 20, true},
                                              {10, 10, 30, false}}));
}

TEST(OffsetMap, OutputBackToSource)
{
    const OffsetMap map = BodySplice::offsetMap(u"ab\ncd XYZ", {{{6, 9}, u"[redacted]", true}});
    // Output: "ab\n" (0..2), indent (3..10), "cd " (11..13), token (14..23).
    const std::pair<int64_t, int64_t> table[] = {
        {0, 0}, {2, 2}, {3, 3}, {7, 3}, {10, 3},  // inside the indent: just after the line feed
        {11, 3}, {12, 4}, {14, 6}, {18, 6},       // inside the token: where its text starts
        {24, 9}, {99, 9}};
    for (const auto& [output, source] : table)
        EXPECT_EQ(map.outputToSource(output), source) << output;
}

TEST(PlaceholderStrip, Table)
{
    struct Case {
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {"Look [photo]  here [video]", "Look here"},
        {"[photo]", ""},
        {" \n[photo]\t", ""},
        {"  word  ", "word"},
        {"a\tb", "a b"},
        {"a b", "a b"},
        {"a  b", "a b"},
        {"a[gif]b", "a b"},
        {"line one [photo]\nline two", "line one \nline two"},  // a line feed ends a run
        {"[shared location] [location] [genmoji: a cat] ok", "ok"},
        {"[genmoji: unclosed ok", "[genmoji: unclosed ok"},
        {"\xF0\x9F\x98\x80 [sticker]", "\xF0\x9F\x98\x80"},
        {"\xE3\x80\x80hi\xE2\x80\xA8", "hi"},  // ideographic space and line separator at the ends
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripped(c.body), c.expected) << c.body;

    EXPECT_EQ(Transcript::placeholderStripSubstitutions(u"[photo]"), (std::vector<Sub>{{{0, 7}, u"", false}}));
    EXPECT_TRUE(Transcript::placeholderStripSubstitutions(u"").empty());
    EXPECT_TRUE(Transcript::placeholderStripSubstitutions(u"a b").empty());
}

TEST(PlaceholderStrip, PythonWhitespace)
{
    for (const char32_t c : {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', U'\x1c', U'\x1f', U'\x85', U'\u00a0',
                             U'\u2028', U'\u2029', U'\u3000'})
        EXPECT_TRUE(Extractor::pythonWhitespace(c)) << static_cast<uint32_t>(c);
    for (const char32_t c : {U'a', U'\x1b', U'\u200b', U'\ufeff'})
        EXPECT_FALSE(Extractor::pythonWhitespace(c)) << static_cast<uint32_t>(c);
}
