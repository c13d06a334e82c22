#include "ostrelkit/base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

using namespace ostrel;

TEST(Text, Utf8Decoding)
{
    struct Case {
        std::string bytes;
        bool valid;
        std::string repaired;
    };
    const Case cases[] = {
        {"plain", true, "plain"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", true, "café 😀"},
        {"a\xFF" "b", false, "a\xEF\xBF\xBD" "b"},
        {"\xE2\x82", false, "\xEF\xBF\xBD"},                          // truncated: one U+FFFD
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},              // overlong
        {std::string("a\0b", 3), true, std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
        EXPECT_EQ(toUtf16Strict(c.bytes).has_value(), c.valid);
        EXPECT_EQ(toValidUtf8(c.bytes), c.repaired);
        EXPECT_EQ(toUtf8(toUtf16(c.bytes)), c.repaired);
    }
    EXPECT_EQ(*toUtf16Strict("é😀"), u"é😀");
}

TEST(Text, NormalizationAndOrder)
{
    EXPECT_EQ(nfc("cafe\xCC\x81"), "caf\xC3\xA9");
    EXPECT_EQ(nfc(U16String(u"cafe\u0301")), u"caf\u00e9");
    EXPECT_EQ(nfc("\xE1\xBA\x9B\xCC\xA3"), "\xE1\xBA\x9B\xCC\xA3");  // already NFC, not NFKC
    EXPECT_TRUE(textEqual("cafe\xCC\x81", "caf\xC3\xA9"));
    EXPECT_FALSE(textEqual("cafe", "caf\xC3\xA9"));

    // Code-point order: "Z" < "a" < "é" < "😀", and canonically equal texts tie.
    const std::vector<std::string> ordered{"Z", "a", "cafe", "caf\xC3\xA9", "\xEF\xBD\x81", "\xF0\x9F\x98\x80"};
    for (size_t i = 0; i + 1 < ordered.size(); ++i)
        EXPECT_TRUE(compareText(ordered[i], ordered[i + 1]) < 0) << ordered[i];
    EXPECT_TRUE(compareText("cafe\xCC\x81", "caf\xC3\xA9") == 0);
    // Code points, not UTF-16 units: U+E000 sorts before U+1F600 (whose lead surrogate is lower).
    EXPECT_TRUE(compareText("\xEE\x80\x80", "\xF0\x9F\x98\x80") < 0);

    std::map<std::string, int, TextLess> byText;
    byText["cafe\xCC\x81"] = 1;
    byText["caf\xC3\xA9"] = 2;
    EXPECT_EQ(byText.size(), 1u);
    EXPECT_EQ(textKey("cafe\xCC\x81"), textKey("caf\xC3\xA9"));
    const TextSet set{"b", "a", "cafe\xCC\x81", "caf\xC3\xA9"};
    EXPECT_EQ(std::vector<std::string>(set.begin(), set.end()), (std::vector<std::string>{"a", "b", "cafe\xCC\x81"}));
}

TEST(Text, Graphemes)
{
    struct Case {
        std::u16string text;
        std::vector<std::u16string> characters;
    };
    const Case cases[] = {
        {u"", {}},
        {u"ab", {u"a", u"b"}},
        {u"e\u0301x", {u"e\u0301", u"x"}},
        {u"\r\n", {u"\r\n"}},
        {u"👨‍👩‍👧", {u"👨‍👩‍👧"}},
        {u"🇫🇷🇩🇪", {u"🇫🇷", u"🇩🇪"}},
        {u"👍🏽!", {u"👍🏽", u"!"}},
        {u"\xD800x", {u"\xD800", u"x"}},  // a lone surrogate is a character of its own
    };
    for (const auto& c : cases) {
        const auto pieces = graphemes(U16View(c.text));
        EXPECT_EQ(std::vector<std::u16string>(pieces.begin(), pieces.end()), c.characters);
        EXPECT_EQ(graphemeCount(U16View(c.text)), c.characters.size());
        // Every prefix of whole characters ends where the characters say; asking for more
        // than there are gives the whole text.
        size_t end = 0;
        for (size_t n = 1; n <= c.characters.size(); ++n) {
            end += c.characters[n - 1].size();
            EXPECT_EQ(graphemePrefixLength(U16View(c.text), n), end) << n << " characters";
        }
        EXPECT_EQ(graphemePrefixLength(U16View(c.text), 0), 0u);
        EXPECT_EQ(graphemePrefixLength(U16View(c.text), c.characters.size() + 1), c.text.size());
        const std::string utf8 = toUtf8(c.text);
        if (c.text.find(u'\xD800') == std::u16string::npos) {
            const auto utf8Pieces = graphemes(std::string_view(utf8));
            ASSERT_EQ(utf8Pieces.size(), c.characters.size());
            for (size_t i = 0; i < utf8Pieces.size(); ++i)
                EXPECT_EQ(std::string(utf8Pieces[i]), toUtf8(c.characters[i]));
        }
    }
    EXPECT_EQ(graphemeBoundaries(U16View(u"e\u0301x")), (std::vector<size_t>{0, 2, 3}));
    EXPECT_EQ(graphemeBoundaries(std::string_view("")), (std::vector<size_t>{0}));

    // Each thread has its own iterator.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                if (graphemeCount(std::string_view("a👨‍👩‍👧e\xCC\x81")) != 3)
                    ++wrong;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Text, CaseMapping)
{
    EXPECT_EQ(uppercased("stra\xC3\x9F" "e"), "STRASSE");
    EXPECT_EQ(lowercased("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");  // final sigma
    EXPECT_EQ(lowercased("I"), "i");  // the root locale, not Turkish
    EXPECT_EQ(lowercased("\xC4\xB0"), "i\xCC\x87");  // İ lower-cases to i + combining dot
    EXPECT_EQ(uppercased(U16View(u"ﬁ")), u"FI");
    EXPECT_EQ(lowercased("MESSAGE_ID"), "message_id");
}

TEST(Text, WhitespaceSets)
{
    struct Case {
        char32_t scalar;
        bool spaceOrTab;
        bool whitespaceOrNewline;
        bool newline;
    };
    const Case cases[] = {
        {U' ', true, true, false},        {U'\t', true, true, false},       {U'\u00A0', true, true, false},
        {U'\u2003', true, true, false},   {U'\u3000', true, true, false},   {U'\n', false, true, true},
        {U'\r', false, true, true},       {U'\v', false, true, true},       {U'\f', false, true, true},
        {U'\u0085', false, true, true},   {U'\u2028', false, true, true},   {U'\u2029', false, true, true},
        {U'\u200B', false, false, false}, {U'\u001C', false, false, false}, {U'\u180E', false, false, false},
        {U'x', false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSpaceOrTab(c.scalar), c.spaceOrTab) << static_cast<uint32_t>(c.scalar);
        EXPECT_EQ(isWhitespaceOrNewline(c.scalar), c.whitespaceOrNewline) << static_cast<uint32_t>(c.scalar);
        EXPECT_EQ(isNewline(c.scalar), c.newline) << static_cast<uint32_t>(c.scalar);
    }

    // "White space and newlines" is the Unicode White_Space property, code point for code
    // point; newlines are part of it.
    const std::pair<char32_t, char32_t> whiteSpace[] = {{0x09, 0x0D}, {0x20, 0x20}, {0x85, 0x85}, {0xA0, 0xA0},
                                                        {0x1680, 0x1680}, {0x2000, 0x200A}, {0x2028, 0x2029},
                                                        {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const bool listed = std::any_of(std::begin(whiteSpace), std::end(whiteSpace),
                                        [c](const auto& range) { return c >= range.first && c <= range.second; });
        ASSERT_EQ(isWhitespaceOrNewline(c), listed) << static_cast<uint32_t>(c);
        ASSERT_TRUE(listed || !isNewline(c)) << static_cast<uint32_t>(c);
    }
    EXPECT_EQ(trimSpacesAndTabs("\t\xC2\xA0 a b \xE2\x80\x83"), "a b");
    EXPECT_EQ(trimSpacesAndTabs("\na\n"), "\na\n");
    EXPECT_EQ(trimWhitespaceAndNewlines("\n\xE2\x80\xA8 a\r\n"), "a");
    EXPECT_EQ(trimSpacesAndTabs("   "), "");
    EXPECT_EQ(trimWhitespaceAndNewlines(U16View(u"\u2029 x \u3000")), u"x");
    EXPECT_EQ(trimSpacesAndTabs(U16View(u" \n ")), u"\n");
}

TEST(Text, JoinLines)
{
    const std::pair<U16View, U16View> cases[] = {
        {u"one line", u"one line"},
        {u"a\nb", u"a; b"},
        {u"a\r\nb", u"a; b"},                               // CR LF is one break
        {u"\n\na\u2028\u2029b\u0085c\v\fd\n", u"a; b; c; d"},  // empty lines are dropped
        {u" a \n\t b ", u" a ; \t b "},                     // lines keep their spaces
        {u"\U0001F600\n\u00A0", u"\U0001F600; \u00A0"},
        {u"\r\n\u2029", u""},
        {u"", u""},
    };
    for (const auto& [text, joined] : cases)
        EXPECT_EQ(joinLines(text, u"; "), joined) << toUtf8(text);
    EXPECT_EQ(joinLines(u"a\nb\nc", u""), u"abc");
}

TEST(Text, CharacterProperties)
{
    struct Case {
        char32_t scalar;
        bool number;
        bool letter;
        std::optional<int> digit;
        std::optional<int64_t> whole;
    };
    const Case cases[] = {
        {U'7', true, false, 7, 7},
        {U'\u0663', true, false, 3, 3},  // ARABIC-INDIC DIGIT THREE
        {U'\u096F', true, false, 9, 9},  // DEVANAGARI DIGIT NINE
        {U'\uFF15', true, false, 5, 5},  // FULLWIDTH DIGIT FIVE
        {U'\U0001D7D8', true, false, 0, 0},  // MATHEMATICAL DOUBLE-STRUCK DIGIT ZERO
        {U'\u00B2', true, false, std::nullopt, 2},   // superscript two is no decimal digit
        {U'\u2460', true, false, std::nullopt, 1},   // circled digit one
        {U'\u4E94', true, true, std::nullopt, 5},    // 五
        {U'\u00BD', true, false, std::nullopt, std::nullopt},  // ½
        {U'\u216B', true, true, std::nullopt, 12},   // ROMAN NUMERAL TWELVE
        {U'a', false, true, std::nullopt, std::nullopt},
        {U'\u00E9', false, true, std::nullopt, std::nullopt},
        {U'\u05D0', false, true, std::nullopt, std::nullopt},
        {U'-', false, false, std::nullopt, std::nullopt},
        {U'\U0001F600', false, false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.scalar));
        EXPECT_EQ(isNumber(c.scalar), c.number);
        EXPECT_EQ(isLetter(c.scalar), c.letter);
        EXPECT_EQ(decimalDigitValue(c.scalar), c.digit);
        EXPECT_EQ(wholeNumberValue(c.scalar), c.whole);
    }
    // Characters look at their first scalar; a whole-number value needs a lone scalar.
    EXPECT_TRUE(isLetter(U16View(u"e\u0301")));
    EXPECT_TRUE(isNumber(U16View(u"1\uFE0F\u20E3")));
    EXPECT_EQ(wholeNumberValue(U16View(u"1\uFE0F\u20E3")), std::nullopt);
    EXPECT_EQ(wholeNumberValue(U16View(u"\U0001D7D8")), 0);
    EXPECT_FALSE(isNumber(U16View(u"")));
}

// Which characters are drawn as emoji pictures: the faces and other characters of emoji
// presentation, every sequence the emoji font draws as one picture, and text-style symbols
// only when a selector, a skin tone or a keycap mark asks for the picture.
TEST(TextEmoji, CharactersThatShowAsEmoji)
{
    struct Case {
        const char16_t* character;
        bool emoji;
    };
    const Case cases[] = {
        {u"\U0001F600", true},                                      // grinning face
        {u"\U0001F606", true},                                      // laughing
        {u"\U0001F602", true},                                      // tears of joy
        {u"\U0001F60A", true},                                      // smiling eyes
        {u"\U0001F62E", true},                                      // open mouth
        {u"\U0001F62E\u200D\U0001F4A8", true},                      // exhaling
        {u"\U0001F3F3\uFE0F\u200D\U0001F308", true},                // rainbow flag
        {u"\U0001F3F3\u200D\U0001F308", true},                      // the same without its selector
        {u"\U0001F636\u200D\U0001F32B\uFE0F", true},                // face in clouds
        {u"\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468", true},    // couple with heart
        {u"\U0001F1FA\U0001F1F8", true},                            // a flag
        {u"\U0001F1FA", true},                                      // a lone regional indicator
        {u"1\uFE0F\u20E3", true},                                   // keycap
        {u"#\uFE0F\u20E3", true},                                   // keycap
        {u"\U0001F44D\U0001F3FD", true},                            // skin tone
        {u"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F", true},  // tag flag
        {u"\u2764\uFE0F", true},                                    // red heart
        {u"\u00A9\uFE0F", true},                                    // copyright as emoji
        {u"\u2615", true},                                          // hot beverage, emoji by default
        {u"\u2764", false},                                         // heart without selector: text
        {u"\u263A", false},                                         // smiling face, text by default
        {u"\U0001F600\uFE0E", false},                               // asked to be text
        {u"\u00A9", false},
        {u"1", false},
        {u"#", false},
        {u"a", false},
        {u"\u00E9", false},
        {u"\u2192", false},  // an arrow
        {u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.character));
        EXPECT_EQ(showsAsEmoji(U16View(c.character)), c.emoji);
    }
}

// The emoji characters of a text as ranges, each one whole, none running across a line feed.
TEST(TextEmoji, EmojiCharactersOfAText)
{
    using Ranges = std::vector<std::pair<size_t, size_t>>;
    struct Case {
        const char16_t* text;
        Ranges ranges;
    };
    const Case cases[] = {
        {u"plain text, no emoji \u2764 \u263A 1 # \u00A9", {}},
        {u"ok \U0001F600!", {{3, 5}}},
        {u"\U0001F62E\u200D\U0001F4A8 \U0001F3F3\uFE0F\u200D\U0001F308", {{0, 5}, {6, 12}}},
        {u"table 1\uFE0F\u20E3 or #\uFE0F\u20E3?", {{6, 9}, {13, 16}}},
        {u"\U0001F1FA\U0001F1F8\U0001F1EC\U0001F1E7", {{0, 4}, {4, 8}}},
        {u"a\n\U0001F44D\U0001F3FD\nb \u00A9\uFE0F", {{2, 6}, {9, 11}}},
        {u"\u2764\uFE0F\u200D\U0001F525\u2615", {{0, 5}, {5, 6}}},
        {u"\U0001F600\uFE0E text style", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.text));
        EXPECT_EQ(emojiCharacters(U16View(c.text)), c.ranges);
    }
}
