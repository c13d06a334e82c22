/*
 * Checks the rules behind a list of flagged and redacted items: how an excerpt is masked, how both
 * kinds of mark merge into one ordered list, and how counts, titles and repeated labels read. The
 * tests hand plain values to ReviewListRules and compare what it returns. A row's id pairs its
 * kind with the position of its mark in the input, so a row still leads to its mark after the rows
 * are put in order.
 */
#include "app/page/ReviewListItems.h"

#include <gtest/gtest.h>

#include <set>

using namespace ostrel;
using Kind = ReviewListItem::Kind;

namespace {

// Four bullets alone stand for an item too short to show an ending; eight go before the last four
// characters of a longer one. The number of bullets does not follow the item's length.
const std::string four = "\u2022\u2022\u2022\u2022";
const std::string eight = four + four;

Transcript::HighlightMark flagged(int64_t location, int64_t length, SecretCategory category = SecretCategory::password)
{
    return {{location, length}, category};
}

Transcript::RedactedMark redaction(int64_t location, int64_t length, std::string guid = "g")
{
    return {{location, length}, Redaction{std::move(guid), std::nullopt}};
}

}  // namespace

TEST(ReviewListMask, NeverShowsAShortItemsEnding)
{
    struct Case {
        std::u16string excerpt;
        std::string shown;
    };
    const Case cases[] = {
        {u"", four},
        {u"123", four},
        {u"48213", four},                    // a door code
        {u"hunter22", four},                 // a short password
        {u"abcdefghijk", four},              // 11: still too short to show an ending
        {u"abcdefghijkl", eight + "ijkl"},   // 12: the first with its ending
        {u"abcdefghijklm", eight + "jklm"},
        // The ending is four characters of the item itself: the spaces and dashes that group a
        // number are passed over ("Bank account ending 3351", never "ending 3 51").
        {u"4111 1111 1111 1111 2222 3333 4", eight + "3334"},
        {u"DE89 3704 0044 0532 0133 51", eight + "3351"},
        {u"12-3456-7890-12", eight + "9012"},
        {u"4111-1111-1111-1111-22-3", eight + "1223"},
        // White space and line breaks at either end are neither counted nor shown.
        {u"  \n abcdefghijk \t\n", four},
        {u"\n  abcdefghijklmnop  ", eight + "mnop"},
        // Characters as a reader sees them: eleven letters in fifteen units stay masked,
        // and an ending of decomposed accents is cut between characters.
        {u"aaaaaa\u00e9e\u0301e\u0301e\u0301e\u0301", four},
        {u"aaaaaaaae\u0301e\u0301e\u0301e\u0301", eight + "e\u0301e\u0301e\u0301e\u0301"},
        {u"aaaaaaaaaaa\U0001F1FA\U0001F1F8", eight + "aaa\U0001F1FA\U0001F1F8"},
    };
    for (const Case& c : cases) {
        const std::string shown = ReviewListRules::masked(c.excerpt);
        // The trace is set before the comparison, so a failure names the excerpt that caused it.
        SCOPED_TRACE(toUtf8(c.excerpt) + " -> " + shown);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(ReviewListItems, RowsCarryTheirKindIndexAndMaskedExcerpt)
{
    const std::u16string text = u"Me: the wifi is correcthorse99 ok\nThem: [redacted] and 4111111111111111";
    // Given out of order on purpose. Locations count units of the text: the password takes 16 to
    // 29, "[redacted]" 40 to 49, and the card number 55 to 70, where the text ends.
    const Transcript::HighlightMark marks[] = {
        flagged(55, 16, SecretCategory::creditCard),
        flagged(16, 14, SecretCategory::password),
        flagged(60, 40, SecretCategory::apiKey),  // reaches past the text's end
    };
    const Transcript::RedactedMark redactions[] = {redaction(40, 10)};
    const std::vector<ReviewListItem> rows = ReviewListRules::items(marks, redactions, text);
    ASSERT_EQ(rows.size(), 4u);

    // Rows go by location (16, 40, 55, 60), while the index stays that of the input: the password
    // is second in marks, so the first row has index 1.
    EXPECT_EQ(rows[0].id, (ReviewListItem::Id{Kind::flagged, 1}));
    EXPECT_EQ(rows[0].title, "Password");
    EXPECT_EQ(rows[0].symbol, "key");
    EXPECT_EQ(rows[0].detail, eight + "se99") << rows[0].detail;
    // A row carries the mark it came from in the field for its kind, and the other field stays
    // empty.
    EXPECT_EQ(rows[0].detected, marks[1]);
    EXPECT_FALSE(rows[0].redacted);

    EXPECT_EQ(rows[1].id, (ReviewListItem::Id{Kind::redaction, 0}));
    EXPECT_EQ(rows[1].title, "Redacted");
    EXPECT_EQ(rows[1].detail, "Removed from the copy");
    EXPECT_EQ(rows[1].symbol, "eye.slash");
    EXPECT_EQ(rows[1].range, (Transcript::OutputRange{40, 10}));
    EXPECT_EQ(rows[1].redacted, redactions[0]);
    EXPECT_FALSE(rows[1].detected);

    EXPECT_EQ(rows[2].title, "Card number");
    EXPECT_EQ(rows[2].detail, eight + "1111") << rows[2].detail;
    EXPECT_EQ(rows[3].title, "API key");
    // Only 11 of this mark's 40 units lie within the 71-unit text. That is one short of the twelve
    // that show an ending, so the bullets stand alone.
    EXPECT_EQ(rows[3].detail, four) << rows[3].detail;
}

TEST(ReviewListItems, TiesKeepFlaggedRowsFirstAndEachKindInItsOrder)
{
    const std::u16string text(100, u'x');
    // Four marks start at 10 besides the ones at 5 and 30. Length does not break the tie: the
    // flagged ones keep their input order (5 long, then 8), then the redactions keep theirs (10
    // long, then 3).
    const Transcript::HighlightMark marks[] = {flagged(30, 5), flagged(10, 5), flagged(10, 8)};
    const Transcript::RedactedMark redactions[] = {redaction(10, 10, "a"), redaction(5, 2, "b"), redaction(10, 3, "c")};
    const std::vector<ReviewListItem> rows = ReviewListRules::items(marks, redactions, text);
    const std::vector<ReviewListItem::Id> expected = {
        {Kind::redaction, 1}, {Kind::flagged, 1},   {Kind::flagged, 2},
        {Kind::redaction, 0}, {Kind::redaction, 2}, {Kind::flagged, 0},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].id, expected[i]);
    }
    // The first rows alone are the same rows.
    const std::vector<ReviewListItem> firstFour = ReviewListRules::items(marks, redactions, text, 4);
    // The limit cuts the ordered list and not the input: redaction 1 comes first although it is
    // second in its array, and flagged 0, at location 30, is not among the four.
    EXPECT_EQ(firstFour, std::vector<ReviewListItem>(rows.begin(), rows.begin() + 4));
}

TEST(ReviewListItems, IdsStayDistinctPastTenThousandFlaggedItems)
{
    const std::u16string text(20, u'x');
    // Every mark starts at 0, so the flagged rows fill positions 0 to 10,000 and the redaction
    // follows them. Both kinds use index 0 here, and the kind keeps those ids apart; an id made by
    // adding 10,000 to one kind's index would meet another at this size.
    std::vector<Transcript::HighlightMark> marks(10'001, flagged(0, 1));
    const Transcript::RedactedMark redactions[] = {redaction(0, 1)};
    const std::vector<ReviewListItem> rows = ReviewListRules::items(marks, redactions, text);
    std::set<std::pair<Kind, size_t>> ids;
    for (const ReviewListItem& row : rows)
        ids.insert({row.id.kind, row.id.index});
    EXPECT_EQ(ids.size(), rows.size());
    EXPECT_EQ(rows.back().id, (ReviewListItem::Id{Kind::redaction, 0}));
    EXPECT_EQ(rows[10'000].id, (ReviewListItem::Id{Kind::flagged, 10'000}));
}

TEST(ReviewListText, SummaryByCounts)
{
    struct Case {
        int64_t found;
        int64_t redacted;
        const char* text;
    };
    // A count of zero drops its part together with the dot between them, and two zeros give a
    // sentence of their own. Thousands are not grouped.
    const Case cases[] = {
        {3, 2, "3 found \u00b7 2 redacted"},
        {1, 0, "1 found"},
        {0, 4, "4 redacted"},
        {0, 0, "Nothing flagged"},
        {1234, 5678, "1234 found \u00b7 5678 redacted"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReviewListRules::summary(c.found, c.redacted), c.text);
}

TEST(ReviewListText, MoreNoteAfterEightRowsAndRedactAllFromTwo)
{
    // The note counts what lies beyond the first eight rows: 9 − 8 = 1, 13 − 8 = 5, 1008 − 8 =
    // 1000.
    EXPECT_EQ(ReviewListRules::moreNote(0), std::nullopt);
    EXPECT_EQ(ReviewListRules::moreNote(8), std::nullopt);
    EXPECT_EQ(ReviewListRules::moreNote(9), "1 more in the transcript");
    EXPECT_EQ(ReviewListRules::moreNote(13), "5 more in the transcript");
    EXPECT_EQ(ReviewListRules::moreNote(1008), "1000 more in the transcript");

    // A single item gets no title for redacting all, so the empty result has to be handled for 0
    // and for 1.
    EXPECT_EQ(ReviewListRules::redactAllTitle(0), std::nullopt);
    EXPECT_EQ(ReviewListRules::redactAllTitle(1), std::nullopt);
    EXPECT_EQ(ReviewListRules::redactAllTitle(2), "Redact All 2");
    EXPECT_EQ(ReviewListRules::redactAllTitle(1234), "Redact All 1234");
    // Read aloud, the bare number says what it counts.
    EXPECT_EQ(ReviewListRules::redactAllSpoken(2), "Redact All, 2 items");
    EXPECT_EQ(ReviewListRules::redactAllSpoken(1234), "Redact All, 1234 items");
}

TEST(ReviewListText, CategoryTitlesAndSymbols)
{
    struct Case {
        SecretCategory category;
        const char* title;
    };
    // Nothing walks the enumeration, so a category added later is checked only once it has a line
    // here.
    const Case cases[] = {
        {SecretCategory::password, "Password"},
        {SecretCategory::ssn, "Social Security number"},
        {SecretCategory::creditCard, "Card number"},
        {SecretCategory::seedPhrase, "Crypto seed phrase"},
        {SecretCategory::apiKey, "API key"},
        {SecretCategory::standingCode, "Door or PIN code"},
        {SecretCategory::bankAccount, "Bank account"},
        {SecretCategory::idNumber, "ID number"},
        {SecretCategory::recoveryKey, "Recovery key or backup code"},
        {SecretCategory::invisibleInk, "Invisible Ink message"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReviewListRules::title(c.category), c.title);
}

TEST(ReviewListText, RepeatSuffixesNumberOnlyTheLabelsThatRepeat)
{
    const std::vector<std::string> labels{"Card number ending 4444", "Password", "Card number ending 4444",
                                          "Card number ending 4444", "Card number ending 1111"};
    // Suffixes line up with the labels by position, so a label that occurs once gets an empty
    // string and not a missing entry. "Card number ending 4444" stands at 0, 2 and 3 and is
    // numbered 1 to 3 in that order.
    const std::vector<std::string> expected{", 1 of 3", "", ", 2 of 3", ", 3 of 3", ""};
    EXPECT_EQ(ReviewListRules::repeatSuffixes(labels), expected);
    EXPECT_TRUE(ReviewListRules::repeatSuffixes({}).empty());
}
