/*
 * Checks how text is divided into lines, paragraphs and pieces, and how paragraphs are placed by
 * height. The splitting tests compare ParagraphPieces and TextLines with a plain walk, one unit at
 * a time, over many small texts, and compare a walk shared among threads with a walk on one. The
 * cutting tests check where long paragraphs are divided and how the pieces still answer as one
 * paragraph. The height tests set heights in one go or one by one and require the same tops,
 * totals and lookups. Ranges are a start and a length in UTF-16 units, without the line
 * terminator.
 */
#include "app/readingcore/ParagraphIndex.h"
#include "app/readingcore/TextLines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// The units are a 0, U+2028 1, b 2, LF 3, c 4, CR 5, LF 6, d 7, U+2029 8, e 9, LF 10. Line feeds
// alone give four paragraphs and all terminators give six, each count including the empty one
// after the last LF.
TEST(ParagraphIndex, SplitsAtLineFeedsOrAtEveryTerminator)
{
    const U16String text = u"a\u2028b\nc\r\nd\u2029e\n";
    const ParagraphIndex reading(text, ParagraphIndex::Breaks::lineFeeds);
    ASSERT_EQ(reading.size(), 4U);
    EXPECT_EQ(reading.range(0), (UnitRange{0, 3}));
    // When only line feeds split, the CR stays in the paragraph: "c" and CR make two units from 4.
    // With all terminators the same paragraph is {4, 1}.
    EXPECT_EQ(reading.range(1), (UnitRange{4, 2}));
    EXPECT_EQ(reading.range(2), (UnitRange{7, 3}));
    // A text that ends in a line feed has one more, empty paragraph, which starts at the text's
    // end.
    EXPECT_EQ(reading.range(3), (UnitRange{11, 0}));
    const ParagraphIndex raw(text, ParagraphIndex::Breaks::allTerminators);
    ASSERT_EQ(raw.size(), 6U);
    EXPECT_EQ(raw.range(2), (UnitRange{4, 1}));
    EXPECT_EQ(raw.range(3), (UnitRange{7, 1}));
    // Unit 6 is the LF of the CR LF pair. It still belongs to the paragraph that the pair ends,
    // and the next paragraph begins at 7.
    EXPECT_EQ(raw.paragraphAt(6), 2U);
    EXPECT_EQ(raw.paragraphAt(7), 3U);
}

// Line feeds found wherever they stand among their neighbours, next to units that share a
// byte with a line feed or differ from it by one bit, and nothing else taken for one.
TEST(ParagraphIndex, FindsEveryLineFeedAndOnlyLineFeeds)
{
    const char16_t lookalikes[] = {u'\u0A0A', u'\u010A', u'\u0A00', u'\u000B', u'\u0009', u'\u800A',
                                   u'\u000A' ^ 0x8000, u'\r', u'\u2028', u'a'};
    std::vector<U16String> texts{U16String()};
    // Lengths up to 13 put a feed at each place in several groups of four and in the remainder
    // after them. `feed == length` is allowed on purpose: it makes a text with no feed at all.
    for (size_t length = 1; length <= 13; ++length)
        for (size_t feed = 0; feed <= length; ++feed) {
            U16String text;
            // The step of 3 shares no factor with the 10 lookalikes, so neighbouring units differ
            // and a text of ten or more units reaches the whole table. Adding `length` shifts the
            // start, which gives a feed different neighbours from one length to the next.
            for (size_t i = 0; i < length; ++i)
                text += i == feed ? u'\n' : lookalikes[(i * 3 + length) % std::size(lookalikes)];
            texts.push_back(text);
            if (feed + 3 < length)
                text[feed + 3] = u'\n';  // a second feed in the same group of four or the next
            texts.push_back(text);
        }
    for (const U16String& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(text.begin(), text.end())));
        // The plain walk to compare with. "a\nb" gives {0, 1} and {2, 1}; the range added after
        // the loop is there even when empty, so an empty text gives {0, 0}.
        std::vector<UnitRange> expected;
        int64_t start = 0;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == u'\n') {
                expected.push_back({start, static_cast<int64_t>(i) - start});
                start = static_cast<int64_t>(i) + 1;
            }
        expected.push_back({start, static_cast<int64_t>(text.size()) - start});
        // A longest piece of 1000 is far above the 13 units used here, so only line feeds can
        // divide the text. One thread keeps cuts between parts out of this test.
        const ParagraphPieces pieces(text, ParagraphPieces::Breaks::lineFeeds, 1000, 1);
        std::vector<UnitRange> found;
        for (size_t i = 0; i < pieces.size(); ++i)
            found.push_back(pieces.range(i));
        EXPECT_EQ(found, expected);
    }
}

// Lines end at every terminator wherever it stands among its neighbours, next to units close
// to one (a tab, a form feed, U+0084, U+2027, U+202A, units sharing a byte with one), and
// nowhere else; a CR LF pair ends one line.
TEST(TextLines, EndLinesAtEveryTerminatorAndOnlyThere)
{
    // The full set of terminators that the walk below also tests for. The two must stay the same,
    // or the expected lines would be wrong for the unit left out.
    const char16_t ends[] = {u'\n', u'\r', u'\u0085', u'\u2028', u'\u2029'};
    const char16_t lookalikes[] = {u'\t',     u'\u000B', u'\u000C', u'\u000E', u'\u0084', u'\u0086', u'\u0185',
                                   u'\u2027', u'\u202A', u'\u2128', u'\uA028', u'\u8085', u'\uFFFF', u'a'};
    std::vector<U16String> texts{U16String()};
    for (size_t length = 1; length <= 11; ++length)
        for (size_t at = 0; at < length; ++at)
            for (size_t e = 0; e < std::size(ends); ++e) {
                U16String text;
                // The step of 5 shares no factor with the 14 lookalikes, and both the length and
                // the chosen terminator shift the start, so each terminator meets changing
                // neighbours.
                for (size_t i = 0; i < length; ++i)
                    text += lookalikes[(i * 5 + length + e) % std::size(lookalikes)];
                text[at] = ends[e];
                texts.push_back(text);
                if (ends[e] == u'\r' && at + 1 < length) {
                    text[at + 1] = u'\n';  // a CR LF pair
                    texts.push_back(text);
                }
                // Puts another kind of terminator five units on. After a CR the text still holds
                // the LF written above, so this also covers a pair followed by a second break.
                if (at + 5 < length) {
                    text[at + 5] = ends[(e + 1) % std::size(ends)];
                    texts.push_back(text);
                }
            }
    for (const U16String& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(text.begin(), text.end())));
        // One unit at a time, as a by-line walk sees them.
        std::vector<UnitRange> expected;
        const auto length = static_cast<int64_t>(text.size());
        int64_t start = 0;
        for (int64_t i = 0; i < length;) {
            const char16_t unit = text[static_cast<size_t>(i)];
            if (unit != u'\n' && unit != u'\r' && unit != u'\u0085' && unit != u'\u2028' && unit != u'\u2029') {
                ++i;
                continue;
            }
            expected.push_back({start, i - start});
            // A CR directly followed by LF is stepped over as one terminator: "a\r\nb" gives {0,
            // 1} and {3, 1}. Stepping by one would add an empty line between them. The bound is
            // tested first, so a CR at the very end reads nothing past the text.
            i += unit == u'\r' && i + 1 < length && text[static_cast<size_t>(i + 1)] == u'\n' ? 2 : 1;
            start = i;
        }
        // Unlike the paragraphs above, lines have no empty last entry: "a\n" is the single line
        // {0, 1}, and an empty text has none.
        if (start < length)
            expected.push_back({start, length - start});
        std::vector<UnitRange> found;
        // The callback answers true for each line, because the comparison needs the walk to go on
        // to the end of the text.
        TextLines::forEach(text, 0, length, [&](UnitRange line) {
            found.push_back(line);
            return true;
        });
        EXPECT_EQ(found, expected);
    }
}

// A text of at least `units` units: `line(i)` for i = 0, 1, ... joined as they come.
U16String longText(size_t units, const std::function<U16String(size_t)>& line)
{
    U16String text;
    // The length is checked before each line is added, so the text may run over `units` by part of
    // a line. `line` must keep returning text that is not empty, or the loop would not end.
    for (size_t i = 0; text.size() < units; ++i)
        text += line(i);
    return text;
}

// The walk on one thread is the reference, and 2, 3 and 8 threads must reproduce it. A break or a
// long paragraph that crosses a cut is where a divided walk could lose, double or misplace a
// piece.
TEST(ParagraphIndex, ALongTextWalkedInPartsHasThePiecesOfOneWalk)
{
    // Texts long enough to be cut into parts on several threads, with breaks of every kind
    // wherever a cut may fall, a CR LF pair among them: the pieces, their order and their
    // flags must be those of one walk over the whole text.
    const size_t units = 3 * static_cast<size_t>(ParagraphPieces::unitsPerPart) + 123;
    const std::vector<std::pair<std::string, U16String>> texts{
        {"short lines", longText(units, [](size_t i) { return U16String(i % 37, u'x') + u"\n"; })},
        {"CR LF pairs", longText(units, [](size_t i) { return U16String(i % 5, u'y') + u"\r\n"; })},
        {"every terminator",
         longText(units, [](size_t i) {
             static const std::u16string_view ends[] = {u"\n", u"\r", u"\r\n", u"\u2028", u"\u0085", u"\u2029"};
             // 11 lengths and 6 terminators share no factor, so each terminator follows each
             // length from 0 to 10 within 66 lines, and the breaks drift across the places where a
             // cut may fall.
             return U16String(i % 11, u'z') + U16String(ends[i % 6]);
         })},
        {"long paragraphs",
         longText(units, [](size_t i) { return U16String(9000 + i % 700, u'w') + u" tail\n"; })},
        {"one paragraph", U16String(units, u'v')},
        {"breaks near the start only", u"a\nb\r\nc\n" + U16String(units, u'u')},
        {"ending in a break", longText(units, [](size_t i) { return U16String(i % 3, u't') + u"\n"; }) + u"\r\n"},
    };
    for (const auto& [name, text] : texts)
        for (const ParagraphPieces::Breaks breaks : {ParagraphPieces::Breaks::lineFeeds, ParagraphPieces::Breaks::allTerminators}) {
            const ParagraphPieces whole(text, breaks, ParagraphIndex::defaultLongestPiece, 1);
            for (const unsigned threads : {2U, 3U, 8U}) {
                SCOPED_TRACE(name + (breaks == ParagraphPieces::Breaks::lineFeeds ? ", line feeds" : ", all terminators") +
                             ", " + std::to_string(threads) + " threads");
                const ParagraphPieces parts(text, breaks, ParagraphIndex::defaultLongestPiece, threads);
                // Fatal, because the loop below uses the reference's indexes on both objects.
                ASSERT_EQ(parts.size(), whole.size());
                for (size_t i = 0; i < whole.size(); ++i) {
                    ASSERT_EQ(parts.range(i), whole.range(i)) << i;
                    // The flags are compared as well as the ranges: a part that begins inside a
                    // long paragraph must still mark its first piece as a continuation.
                    ASSERT_EQ(parts.continuesParagraph(i), whole.continuesParagraph(i)) << i;
                    ASSERT_EQ(parts.paragraphGoesOn(i), whole.paragraphGoesOn(i)) << i;
                }
            }
        }
}

TEST(ParagraphIndex, PlacesParagraphsByTheirHeights)
{
    U16String text;
    for (int i = 0; i < 1000; ++i)
        text += u"line\n";
    // 1000 lines that each end in a feed make 1001 paragraphs, the last one empty. It has a height
    // like the others, hence the 1001 in the expected total.
    ParagraphIndex index(text, ParagraphIndex::Breaks::lineFeeds);
    for (size_t i = 0; i < index.size(); ++i)
        index.setHeight(i, 10, false);
    // Grows one paragraph by 20, from 10 to 30. Its own top stays at 500 * 10 = 5000, the next
    // moves to 5030, and the total becomes 10010 + 20 = 10030.
    index.setHeight(500, 30, true);
    EXPECT_DOUBLE_EQ(index.top(500), 5000);
    EXPECT_DOUBLE_EQ(index.top(501), 5030);
    EXPECT_DOUBLE_EQ(index.totalHeight(), 10 * 1001 + 20);
    EXPECT_EQ(index.paragraphAtHeight(0), 0U);
    // A paragraph covers the heights from its top up to, but not including, the next top: 5029 is
    // still in 500 and 5030 is already in 501. Heights past the end give the last paragraph.
    EXPECT_EQ(index.paragraphAtHeight(5029), 500U);
    EXPECT_EQ(index.paragraphAtHeight(5030), 501U);
    EXPECT_EQ(index.paragraphAtHeight(1e9), index.size() - 1);
    // Paragraph 500 is the only exact one, so the search that begins there must pass over it and
    // answer 501.
    EXPECT_EQ(index.nextInexact(500), 501U);
}

TEST(ParagraphIndex, CutsALongParagraphIntoPiecesAtSpacesOrAtTheLimit)
{
    // `longest` is the most units a piece may have, and `pieces` are the expected ranges in order,
    // including the empty paragraph after a final feed.
    struct Case {
        const char* name;
        U16String text;
        int64_t longest;
        std::vector<UnitRange> pieces;
    };
    // In the first case a limit of 8 falls inside "bbbb", so the cut goes back to 5, just after
    // the space. Without spaces 12 units divide into 5, 5 and 2. In the third case a cut at 5
    // would split the pair at 4 and 5, so the first piece ends at 4.
    const std::vector<Case> cases = {
        {"after the last space of each piece", u"aaaa bbbb cccc\n", 8, {{0, 5}, {5, 5}, {10, 4}, {15, 0}}},
        {"at the limit without spaces", u"abcdefghijkl", 5, {{0, 5}, {5, 5}, {10, 2}}},
        {"never inside a surrogate pair", u"abcd\U0001F602ef", 5, {{0, 4}, {4, 4}}},
        {"short paragraphs whole", u"ab\ncd", 5, {{0, 2}, {3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParagraphIndex index(c.text, ParagraphIndex::Breaks::lineFeeds, c.longest);
        ASSERT_EQ(index.size(), c.pieces.size());
        for (size_t i = 0; i < index.size(); ++i) {
            EXPECT_EQ(index.range(i), c.pieces[i]) << i;
            // Pieces of one paragraph follow each other without a gap.
            const bool goesOn = i + 1 < index.size() && index.range(i).end() == index.range(i + 1).location;
            // A piece goes on only if the next one starts exactly where it ends. In the first case
            // {5, 5} meets {10, 4}, but {10, 4} ends at 14 and the next starts at 15; the feed
            // between them marks a new paragraph.
            EXPECT_EQ(index.paragraphGoesOn(i), goesOn) << i;
            EXPECT_EQ(index.continuesParagraph(i), i > 0 && index.paragraphGoesOn(i - 1)) << i;
            EXPECT_EQ(index.paragraphAt(c.pieces[i].location), i) << i;
        }
    }
    const U16String line = u"aaaa bbbb cccc\nz";
    const ParagraphIndex index(line, ParagraphIndex::Breaks::lineFeeds, 8);
    // Each of the three pieces answers with the whole paragraph they were cut from, 14 units
    // without the feed.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(index.paragraphRange(i), (UnitRange{0, 14})) << i;
    EXPECT_EQ(index.paragraphRange(3), (UnitRange{15, 1}));
    // The terminator belongs to the last piece.
    EXPECT_EQ(index.paragraphAt(14), 2U);
}

TEST(ParagraphIndex, EstimatesSetAtOncePlaceLikeOneByOne)
{
    U16String text;
    for (int i = 0; i < 777; ++i)
        text += u"line\n";
    // `one` gets its heights by separate calls and serves as the reference; `all` gets the same
    // list in a single call.
    ParagraphIndex one(text, ParagraphIndex::Breaks::lineFeeds);
    ParagraphIndex all(text, ParagraphIndex::Breaks::lineFeeds);
    std::vector<double> heights;
    for (size_t i = 0; i < one.size(); ++i) {
        heights.push_back(static_cast<double>(1 + i % 7));
        one.setHeight(i, heights.back(), false);
    }
    // Set beforehand to show that assigning estimates replaces exact heights too: afterwards
    // paragraph 3 has its listed height of 4 and no longer counts as exact.
    all.setHeight(3, 99, true);
    all.assignEstimates(heights);
    EXPECT_FALSE(all.isExact(3));
    for (size_t i = 0; i <= one.size(); i += 13)
        EXPECT_DOUBLE_EQ(all.top(i), one.top(i)) << i;
    EXPECT_DOUBLE_EQ(all.totalHeight(), one.totalHeight());
    // Seven heights add up to 28, so 44 rounds reach 1232. Paragraph 308 takes the next 1 and
    // paragraph 309 covers 1233 to 1235, where 1234.5 falls.
    EXPECT_EQ(all.paragraphAtHeight(1234.5), one.paragraphAtHeight(1234.5));
}

TEST(ParagraphIndex, ExactHeightsTakenFromAnotherIndexPlaceLikeOneByOne)
{
    U16String text;
    for (int i = 0; i < 300; ++i)
        text += u"line " + toUtf16(std::to_string(i)) + u"\n";
    ParagraphIndex from(text, ParagraphIndex::Breaks::lineFeeds);
    // Every third paragraph is made exact with a height of its own, 10 for the first and 13 for
    // paragraph 3, so a height taken to the wrong place shows up.
    for (size_t i = 0; i < from.size(); i += 3)
        from.setHeight(i, 10.0 + static_cast<double>(i), true);
    // An estimate that differs from the 5 used in the receiving index, so the last checks can tell
    // whether it was wrongly taken over.
    from.setHeight(1, 7, false);
    // The same pieces here, one further along: a paragraph was put in at the start.
    ParagraphIndex taken(u"new\n" + text, ParagraphIndex::Breaks::lineFeeds);
    ParagraphIndex one(u"new\n" + text, ParagraphIndex::Breaks::lineFeeds);
    // Both indexes start from the same estimates, one height for each paragraph, so any difference
    // later comes from how the exact heights were brought in.
    taken.assignEstimates(std::vector<double>(taken.size(), 5.0));
    one.assignEstimates(std::vector<double>(one.size(), 5.0));
    // Each pair names the receiving paragraph first and the source second. The new first paragraph
    // shifts the rest by one, so source 3 goes to 4 and paragraph 0 is in no pair.
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < from.size(); ++i)
        pairs.emplace_back(i + 1, i);
    pairs.emplace_back(taken.size() + 5, 0);  // out of range: ignored
    taken.takeExactHeights(from, pairs);
    // The reference sets just the exact heights by hand. The pairs cover the inexact paragraphs as
    // well, so the two agree only if those are passed over.
    for (size_t i = 0; i < from.size(); i += 3)
        one.setHeight(i + 1, 10.0 + static_cast<double>(i), true);
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken.isExact(i), one.isExact(i)) << i;
        EXPECT_DOUBLE_EQ(taken.height(i), one.height(i)) << i;
        EXPECT_DOUBLE_EQ(taken.top(i), one.top(i)) << i;
    }
    EXPECT_DOUBLE_EQ(taken.height(2), 5) << "an estimate there is not taken";
    EXPECT_EQ(taken.paragraphAtHeight(1234.5), one.paragraphAtHeight(1234.5));
}

}  // namespace
}  // namespace ostrel
