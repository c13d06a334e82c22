#include "ostrelkit/detection/TextNormalizer.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct NormalizerCase {
    const char* name;
    std::u16string source;
    std::u16string normalized;
    std::vector<IntRange> map;  // empty: the text is unchanged
};

class NormalizerMaps : public testing::TestWithParam<NormalizerCase> {};

TEST_P(NormalizerMaps, TextAndMapBackToTheSource)
{
    const NormalizerCase& c = GetParam();
    const NormalizedText result = TextNormalizer::normalize(c.source);
    EXPECT_EQ(toUtf8(result.text), toUtf8(c.normalized));
    EXPECT_EQ(result.map, c.map);
}

INSTANTIATE_TEST_SUITE_P(
    Folds, NormalizerMaps,
    testing::Values(
        NormalizerCase{"plainAscii", u"call me at 5", u"call me at 5", {}},
        NormalizerCase{"empty", u"", u"", {}},
        NormalizerCase{"wordJoinersBetweenDigits", u"4\u20601\u20605", u"415", {{0, 2}, {2, 4}, {4, 5}}},
        NormalizerCase{"leadingZeroWidthSpace", u"\u200B1234", u"1234", {{0, 2}, {2, 3}, {3, 4}, {4, 5}}},
        NormalizerCase{"keycapEmoji", u"7\uFE0F\u20E3", u"7", {{0, 3}}},
        NormalizerCase{"fullWidth", u"\uFF21\uFF11", u"A1", {{0, 1}, {1, 2}}},
        NormalizerCase{"circledDigits", u"\u2460\u2461\u2462", u"123", {{0, 1}, {1, 2}, {2, 3}}},
        NormalizerCase{"circledTenStays", u"\u2469", u"\u2469", {}},
        NormalizerCase{"arabicIndicDigits", u"\u0664\u0662", u"42", {{0, 1}, {1, 2}}},
        NormalizerCase{"superscriptStays", u"x\u00B2", u"x\u00B2", {}},
        NormalizerCase{"dashAndSpace", u"1\u20132\u00A03", u"1-2 3", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        NormalizerCase{"cyrillicInsideLatin", u"p\u0430ss", u"pass", {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        NormalizerCase{"wholeCyrillicWordStays", u"\u043F\u0430\u0440\u043E\u043B\u044C", u"\u043F\u0430\u0440\u043E\u043B\u044C", {}},
        NormalizerCase{"sharpS", u"\u00DF1", u"ss1", {{0, 1}, {0, 1}, {1, 2}}},
        NormalizerCase{"ligature", u"o\uFB03ce", u"office", {{0, 1}, {1, 2}, {1, 2}, {1, 2}, {2, 3}, {3, 4}}},
        // A character outside the Basic Multilingual Plane keeps both units on its span.
        NormalizerCase{"emojiBesideFold", u"\U0001F600\u00A0", u"\U0001F600 ", {{0, 2}, {0, 2}, {2, 3}}},
        NormalizerCase{"onlyDropped", u"\u200B\u200D\uFEFF", u"", {}},
        NormalizerCase{"trailingDroppedJoinsLast", u"1\u200B", u"1", {{0, 2}}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

INSTANTIATE_TEST_SUITE_P(
    SpelledDigits, NormalizerMaps,
    testing::Values(
        NormalizerCase{"fourWords", u"four two oh seven", u"4207", {{0, 4}, {5, 8}, {9, 11}, {12, 17}}},
        NormalizerCase{"capitals", u"ONE TWO THREE", u"123", {{0, 3}, {4, 7}, {8, 13}}},
        NormalizerCase{"commaAndHyphenGaps", u"one, two - three", u"123", {{0, 3}, {5, 8}, {11, 16}}},
        NormalizerCase{"textAroundKeepsItsPositions", u"pin one two three!", u"pin 123!",
             {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 7}, {8, 11}, {12, 17}, {17, 18}}},
        NormalizerCase{"gapOfFourEndsTheChain", u"one two    three", u"one two    three", {}},
        NormalizerCase{"otherCharacterInGap", u"one two; three", u"one two; three", {}},
        NormalizerCase{"tooManyOh", u"oh oh one", u"oh oh one", {}},
        NormalizerCase{"tooFewWords", u"one two", u"one two", {}},
        NormalizerCase{"insideLongerWord", u"someone two three", u"someone two three", {}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(NormalizerMaps, SpelledDigitsMapThroughEarlierFolds)
{
    // The no-break spaces are folded first; the digits then map to the words as written.
    const NormalizedText result = TextNormalizer::normalize(u"one\u00A0two\u00A0thr\u0435e");
    EXPECT_EQ(toUtf8(result.text), "123");
    EXPECT_EQ(result.map, (std::vector<IntRange>{{0, 3}, {4, 7}, {8, 13}}));
}

TEST(NormalizedTextSourceRange, MapsAndRefuses)
{
    const NormalizedText folded = TextNormalizer::normalize(u"\U0001F600 \uFF11\uFF12\uFF13");
    ASSERT_EQ(toUtf8(folded.text), "\xF0\x9F\x98\x80 123");
    EXPECT_EQ(folded.sourceRange({3, 6}), (IntRange{3, 6}));
    EXPECT_EQ(folded.sourceRange({0, 1}), (IntRange{0, 2}));  // half of the emoji: its whole span
    EXPECT_EQ(folded.sourceRange({3, 7}), std::nullopt);      // past the end
    EXPECT_EQ(folded.sourceRange({3, 3}), std::nullopt);      // empty
    EXPECT_EQ(folded.sourceRange({-1, 2}), std::nullopt);

    const NormalizedText plain = TextNormalizer::normalize(u"abc");
    EXPECT_EQ(plain.sourceRange({1, 3}), (IntRange{1, 3}));
    const NormalizedText empty = TextNormalizer::normalize(u"");
    EXPECT_EQ(empty.sourceRange({0, 1}), std::nullopt);
}

}  // namespace
}  // namespace ostrel
