// Redactions carried from a quoted message onto the message that quotes it.

#include "ostrelkit/extraction/QuoteReactions.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

MessageRecord record(std::optional<std::string> guid, std::string text)
{
    return {.guid = std::move(guid), .date = Date{0}, .speaker = "Me", .text = std::move(text)};
}

RedactionSet setOf(const std::vector<Redaction>& redactions)
{
    RedactionSet set;
    for (const Redaction& r : redactions)
        set.add(r);
    return set;
}

Redaction range(std::string guid, int64_t lower, int64_t upper)
{
    return Redaction{std::move(guid), IntRange{lower, upper}};
}

}  // namespace

TEST(QuoteReactions, ExactQuoteGetsTheRangeInsideTheQuote)
{
    const std::vector<MessageRecord> records{record("a", "Hello there"),
                                             record("b", "Loved \u201CHello there\u201D")};
    const RedactionSet carried = QuoteReactions::carryRedactions(setOf({range("a", 6, 11)}), records);
    EXPECT_EQ(carried, setOf({range("a", 6, 11), range("b", 13, 18)}));

    // Straight quotes, the free-form verb, and a quoting message spanning lines.
    const std::vector<MessageRecord> others{record("a", "line one\nline two"),
                                            record("b", "Reacted \U0001F525 to \"line one\nline two\"")};
    const RedactionSet lines = QuoteReactions::carryRedactions(setOf({range("a", 0, 4)}), others);
    // The emoji takes two UTF-16 units: the quote starts at 15.
    EXPECT_EQ(lines.redactions("b"), (std::vector<Redaction>{range("b", 15, 19)}));
}

TEST(QuoteReactions, TruncatedQuoteFoundByPrefix)
{
    const std::string longText = "The code is 4821 and the gate is blue";
    std::vector<MessageRecord> records{record("a", longText), record(std::nullopt, "no guid")};
    records.push_back(record("b", "Emphasized \u201CThe code is 4821\u2026\u201D"));
    // 12..16 lies inside the 16-unit prefix; 30..37 starts past it; 14..25 is clipped at 16.
    const RedactionSet set = setOf({range("a", 12, 16), range("a", 30, 37), range("a", 14, 25)});
    const RedactionSet carried = QuoteReactions::carryRedactions(set, records);
    const auto onB = carried.redactions("b");
    EXPECT_EQ(std::set<Redaction>(onB.begin(), onB.end()),
              (std::set<Redaction>{range("b", 24, 28), range("b", 26, 28)}));

    // Three dots work too; a prefix of 7 characters is too short to trust.
    const std::vector<MessageRecord> dots{record("a", longText), record("b", "Liked \"The code...\"")};
    EXPECT_EQ(QuoteReactions::carryRedactions(setOf({range("a", 0, 3)}), dots).redactions("b"),
              (std::vector<Redaction>{range("b", 7, 10)}));
    const std::vector<MessageRecord> shortPrefix{record("a", longText), record("b", "Liked \"The cod\u2026\"")};
    EXPECT_TRUE(QuoteReactions::carryRedactions(setOf({range("a", 0, 3)}), shortPrefix).redactions("b").empty());
}

TEST(QuoteReactions, PrefixSearchLooksBackFiveHundredRecords)
{
    std::vector<MessageRecord> records{record("a", "a secret worth hiding")};
    for (int i = 0; i < 500; ++i)
        records.push_back(record("filler" + std::to_string(i), "filler"));
    records.push_back(record("b", "Loved \u201Ca secret wor\u2026\u201D"));
    EXPECT_TRUE(QuoteReactions::carryRedactions(setOf({Redaction{"a", std::nullopt}}), records)
                    .redactions("b")
                    .empty());
    records.erase(records.begin() + 1);
    EXPECT_EQ(QuoteReactions::carryRedactions(setOf({Redaction{"a", std::nullopt}}), records).redactions("b"),
              (std::vector<Redaction>{Redaction{"b", std::nullopt}}));
}

TEST(QuoteReactions, WholeRedactionsAndWhatIsNotCarried)
{
    // A wholly redacted quoted message redacts the quote wholly, replacing its ranges.
    const std::vector<MessageRecord> records{record("a", "secret"), record("b", "Liked \u201Csecret\u201D"),
                                             record("c", "Liked \u201CLiked \u201Csecret\u201D\u201D")};
    const RedactionSet set = setOf({Redaction{"a", std::nullopt}, range("b", 0, 2)});
    const RedactionSet carried = QuoteReactions::carryRedactions(set, records);
    EXPECT_EQ(carried.redactions("b"), (std::vector<Redaction>{Redaction{"b", std::nullopt}}));
    // What was carried onto b is not carried on to c; b's own range is.
    EXPECT_EQ(carried.redactions("c"), (std::vector<Redaction>{range("c", 7, 9)}));

    const RedactionSet empty;
    EXPECT_EQ(QuoteReactions::carryRedactions(empty, records), empty);
    // A message never quotes itself, and text that is not a quote changes nothing.
    const std::vector<MessageRecord> self{record("a", "Loved \u201Cx\u201D"), record("b", "Loved x")};
    const RedactionSet own = setOf({range("a", 0, 3)});
    EXPECT_EQ(QuoteReactions::carryRedactions(own, self), own);
}
