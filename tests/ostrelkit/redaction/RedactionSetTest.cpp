/*
 * Pins the rules of RedactionSet as a plain container: a whole-message redaction absorbs the
 * ranges of its message, ranges are otherwise kept exactly as given, and a message with nothing
 * left disappears from the map. Equality and hashing have to agree for the value types to work in
 * unordered sets. The last test fixes the raw names and the order of the category lists.
 */
#include "ostrelkit/detection/DetectedSecret.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/scrubbing/ScrubberCategory.h"
#include "ostrelkit/detection/SecretCategory.h"
#include "support/RedactionValues.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace ostrel;

namespace {

using test::ranged;
using test::whole;

}  // namespace

TEST(RedactionSet, WholeMessageWinsWhateverTheOrder)
{
    RedactionSet rangeFirst;
    rangeFirst.add(ranged("g", 1, 4));
    rangeFirst.add(whole("g"));
    RedactionSet wholeFirst;
    wholeFirst.add(whole("g"));
    wholeFirst.add(ranged("g", 1, 4));
    EXPECT_EQ(rangeFirst, wholeFirst);
    // The range added first is dropped, not kept beside the whole-message redaction, so removing
    // the latter below leaves the set empty.
    EXPECT_EQ(rangeFirst.redactions("g"), std::vector<Redaction>{whole("g")});
    // Any range of a wholly redacted message counts as contained, even one never added.
    EXPECT_TRUE(wholeFirst.contains(ranged("g", 7, 9)));
    // Removing a range leaves the whole-message redaction.
    wholeFirst.remove(ranged("g", 1, 4));
    EXPECT_TRUE(wholeFirst.contains(whole("g")));
    wholeFirst.remove(whole("g"));
    EXPECT_TRUE(wholeFirst.isEmpty());
    EXPECT_TRUE(wholeFirst.byGuid().empty());
}

TEST(RedactionSet, RangesAreStoredAsGivenNeverMerged)
{
    RedactionSet set;
    set.add(ranged("g", 2, 5));
    set.add(ranged("g", 4, 9));
    set.add(ranged("g", 2, 5));
    set.add(ranged("g", 3, 3));  // empty, kept as given
    set.add(ranged("h", 0, 1));
    // 2–5 was added twice and counts once. 2–5 and 4–9 overlap but stay separate, so the union 2–9
    // is not contained.
    EXPECT_EQ(set.redactions("g").size(), 3u);
    EXPECT_EQ(set.all().size(), 4u);
    EXPECT_TRUE(set.contains(ranged("g", 3, 3)));
    EXPECT_FALSE(set.contains(ranged("g", 2, 9)));
    EXPECT_FALSE(set.contains(ranged("x", 2, 5)));
    EXPECT_TRUE(set.redactions("unknown").empty());

    const RedactionSet before = set;
    set.remove(ranged("x", 2, 5));
    EXPECT_EQ(set, before);
    set.remove(ranged("h", 0, 1));
    // Removing the last range of a message also removes its key, so no empty entry is left to make
    // two otherwise equal sets differ.
    EXPECT_FALSE(set.byGuid().contains("h"));
}

TEST(RedactionSet, EqualityAndHashingAgree)
{
    EXPECT_EQ(whole("g"), whole("g"));
    // A missing range means the whole message and differs from the empty range 0–0, so the set
    // below holds two elements.
    EXPECT_NE(whole("g"), ranged("g", 0, 0));
    EXPECT_NE(ranged("g", 0, 1), ranged("h", 0, 1));
    const std::unordered_set<Redaction> set{whole("g"), ranged("g", 0, 0), ranged("g", 0, 0)};
    EXPECT_EQ(set.size(), 2u);

    const DetectedSecret a{"g", {1, 5}, SecretCategory::ssn};
    // Same guid and range under two categories: the category is part of the identity.
    const std::unordered_set<DetectedSecret> secrets{a, a, DetectedSecret{"g", {1, 5}, SecretCategory::password}};
    EXPECT_EQ(secrets.size(), 2u);
}

TEST(Categories, RawValuesInOrderAndExactLookup)
{
    const std::vector<std::string_view> secretNames{"password",     "ssn",         "creditCard", "seedPhrase",
                                                    "apiKey",       "standingCode", "bankAccount", "idNumber",
                                                    "recoveryKey", "invisibleInk"};
    // Stops the test on a size mismatch, because the loop indexes both lists by the same position.
    ASSERT_EQ(allSecretCategories.size(), secretNames.size());
    for (size_t i = 0; i < secretNames.size(); ++i) {
        EXPECT_EQ(rawValue(allSecretCategories[i]), secretNames[i]);
        EXPECT_EQ(secretCategoryFromRawValue(secretNames[i]), allSecretCategories[i]);
    }
    EXPECT_EQ(secretCategoryFromRawValue("creditCard"), SecretCategory::creditCard);
    // Lookup is case-sensitive and gives no value for an unknown name.
    EXPECT_EQ(secretCategoryFromRawValue("creditcard"), std::nullopt);
    EXPECT_EQ(secretCategoryFromRawValue(""), std::nullopt);

    const std::vector<std::string_view> scrubberNames{"phone", "email", "postalAddress", "otp"};
    ASSERT_EQ(allScrubberCategories.size(), scrubberNames.size());
    for (size_t i = 0; i < scrubberNames.size(); ++i)
        EXPECT_EQ(scrubberCategoryFromRawValue(scrubberNames[i]), allScrubberCategories[i]);
    EXPECT_EQ(scrubberCategoryFromRawValue("Email"), std::nullopt);
}
