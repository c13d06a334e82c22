/*
 * Checks how redactions survive being stored as anchors, which hold a guid, an optional range and
 * a keyed fingerprint of the text in that range. RedactionSet::anchors makes them from a set and
 * the loaded messages, and RedactionSet::resolve turns them back into a set against messages that
 * may have changed since. Text that still matches keeps its range, text found elsewhere moves, and
 * text that cannot be found widens to the whole message. Both directions have to use the same key,
 * so the tests share one constant.
 */
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "support/RedactionValues.h"
#include "support/TranscriptTestSupport.h"

#include <gtest/gtest.h>

#include <array>

using namespace ostrel;
using ostrel::test::record;

namespace {

// Builds a 32-byte test key as an arithmetic sequence that wraps at 256: keyOf(1, 1) gives 01 02 …
// 20, and keyOf(0xff, 0) repeats ff.
FingerprintKey keyOf(uint8_t first, uint8_t step)
{
    std::array<uint8_t, 32> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(first + step * i);
    return *FingerprintKey::fromBytes(bytes);
}

const FingerprintKey key = keyOf(0, 1);  // 00 01 02 … 1f

using test::ranged;
using test::whole;

// Fingerprints with the shared key, so a test that needs another key has to call
// RedactionSet::fingerprint itself.
std::string print(const U16String& text, IntRange range) { return RedactionSet::fingerprint(text, range, key); }

}  // namespace

// Expected values made with `openssl dgst -sha256 -mac HMAC -macopt hexkey:…` over the
// text converted to UTF-16LE by iconv.
TEST(RedactionFingerprint, MatchesHmacOfUtf16LittleEndian)
{
    struct Case {
        std::u16string text;
        IntRange range;
        const char* expected;
    };
    // "hello" gives one digest both alone and at 4–9 of "say hello!", which is what lets moved
    // text be found again. Likewise an empty range inside "abc" equals the digest of empty text.
    const Case cases[] = {
        {u"hello", {0, 5}, "f4108f841aa2456dbd00dbdb672facbbb197354623b1b09a840b9ab526ae0c28"},
        // Surrogate pairs are two units, each laid out low byte first.
        {u"café 😀", {0, 7}, "ba8110d7acaa70802c93ee99b56c31aaf8f14dfee4a771066575184970de5c7f"},
        {u"", {0, 0}, "d38b42096d80f45f826b44a9d5607de72496a415d3f4a1a8c88e3bb9da8dc1cb"},
        // Only the units of the range count, wherever they sit.
        {u"say hello!", {4, 9}, "f4108f841aa2456dbd00dbdb672facbbb197354623b1b09a840b9ab526ae0c28"},
        {u"abc", {1, 1}, "d38b42096d80f45f826b44a9d5607de72496a415d3f4a1a8c88e3bb9da8dc1cb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(print(c.text, c.range), c.expected) << toUtf8(c.text);

    EXPECT_EQ(RedactionSet::fingerprint(u"hello", {0, 5}, keyOf(0xff, 0)),
              "b324ae78244c557d34cfa8b4509cc74ce65127904ff1fe6ba68a8dc9b2230891");
}

TEST(RedactionAnchor, JsonLeavesOutAbsentFieldsAndRejectsCorruptRanges)
{
    // The JSON library writes object keys in sorted order, so "fingerprint" comes before "guid" in
    // the expected strings.
    EXPECT_EQ(RedactionAnchor({"g", std::nullopt, std::nullopt}).toJson().dump(), R"({"guid":"g"})");
    EXPECT_EQ(RedactionAnchor({"g", IntRange{2, 5}, "ab"}).toJson().dump(),
              R"({"fingerprint":"ab","guid":"g","range":[2,5]})");

    struct Case {
        const char* json;
        std::optional<RedactionAnchor> expected;
    };
    // A null field reads as absent and an unknown field is ignored, but one malformed field
    // rejects the anchor as a whole. The empty range [3,3] is valid while the reversed [4,3] is
    // not. 18446744073709551615 is 2^64 − 1, which does not fit a signed 64-bit integer.
    const Case cases[] = {
        {R"({"guid":"g","range":null,"fingerprint":null,"other":1})", RedactionAnchor{"g", std::nullopt, std::nullopt}},
        {R"({"guid":"g","range":[3,3]})", RedactionAnchor{"g", IntRange{3, 3}, std::nullopt}},
        {R"({"guid":"g","range":[4,3],"fingerprint":"ab"})", std::nullopt},
        {R"({"guid":"g","range":[1]})", std::nullopt},
        {R"({"guid":"g","range":[1.5,3]})", std::nullopt},
        {R"({"guid":"g","range":[1,18446744073709551615]})", std::nullopt},
        {R"({"guid":"g","fingerprint":7})", std::nullopt},
        {R"({"range":[1,2]})", std::nullopt},
        {R"(["g"])", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedactionAnchor::fromJson(nlohmann::json::parse(c.json)), c.expected) << c.json;
}

TEST(RedactionAnchors, AnUnchangedConversationResolvesToTheSameSet)
{
    const std::vector<MessageRecord> records{record("a", 0, "Me", "my pin is 4417, ok"),
                                             record("b", 1, "Them", "call me 😀 later"),
                                             record(std::nullopt, 2, "Them", "no guid")};
    RedactionSet set;
    set.add(ranged("a", 10, 14));
    set.add(ranged("a", 0, 2));
    set.add(ranged("b", 8, 10));  // the emoji's two units
    set.add(whole("c"));          // a message not loaded
    set.add(ranged("d", 0, 3));   // not loaded: no anchor
    set.add(ranged("a", 15, 40)); // past the body: no anchor

    // Six redactions go in and four anchors come out: two for a, one for b and the whole-message
    // one for c, which needs no text and so no loaded message.
    const auto anchors = set.anchors(records, key);
    ASSERT_EQ(anchors.size(), 4u);
    // The anchors with a range belong to a or b here, so the index is 0 or 1. A whole-message
    // anchor carries no fingerprint.
    for (const auto& anchor : anchors)
        if (anchor.range)
            EXPECT_EQ(anchor.fingerprint, print(toUtf16(records[anchor.guid == "a" ? 0 : 1].text), *anchor.range));
        else
            EXPECT_FALSE(anchor.fingerprint);

    const auto resolution = RedactionSet::resolve(anchors, records, key);
    RedactionSet expected = set;
    expected.remove(ranged("d", 0, 3));
    expected.remove(ranged("a", 15, 40));
    EXPECT_EQ(resolution.redactions, expected);
    EXPECT_TRUE(resolution.moved.empty());
    // c is redacted whole but not listed, because this list names messages that resolve had to
    // widen.
    EXPECT_TRUE(resolution.wholeMessage.empty());
}

TEST(RedactionAnchors, MovedTextIsFoundAtEveryNewPosition)
{
    // The fingerprint covers just "4417", the four units at 10–14.
    const RedactionAnchor anchor{"a", IntRange{10, 14}, print(u"my pin is 4417", {10, 14})};

    // The prefix "edit: " is six units long, so 10–14 becomes 16–20. The moved list holds the
    // anchor as it was stored, not its new position.
    const auto shifted = RedactionSet::resolve({anchor}, {record("a", 0, "Me", "edit: my pin is 4417")}, key);
    EXPECT_EQ(shifted.redactions.redactions("a"), std::vector<Redaction>{ranged("a", 16, 20)});
    EXPECT_EQ(shifted.moved, std::vector<RedactionAnchor>{anchor});
    EXPECT_TRUE(shifted.wholeMessage.empty());

    // The stored range now lies outside the shorter body, and the text occurs twice.
    const auto twice = RedactionSet::resolve({anchor}, {record("a", 0, "Me", "4417 4417")}, key);
    // Both occurrences are redacted, since nothing tells which one was meant. The moved list
    // counts anchors, not places, so it has one entry.
    EXPECT_EQ(twice.redactions.redactions("a"), (std::vector<Redaction>{ranged("a", 0, 4), ranged("a", 5, 9)}));
    EXPECT_EQ(twice.moved.size(), 1u);
}

TEST(RedactionAnchors, WhatCannotBeFoundHidesTheWholeMessage)
{
    const auto body = u"my pin is 4417";
    // The new body has "9999" at the same range, so the range still fits and it is the fingerprint
    // that fails.
    const RedactionAnchor gone{"a", IntRange{10, 14}, print(body, {10, 14})};
    const RedactionAnchor found{"a", IntRange{0, 2}, print(body, {0, 2})};
    const RedactionAnchor tooLong{"b", IntRange{0, 40}, std::string(64, '0')};
    // The range fits inside "abc", but without a fingerprint there is no way to tell whether the
    // text is still the same.
    const RedactionAnchor noFingerprint{"c", IntRange{0, 1}, std::nullopt};
    // Empty text has the same fingerprint everywhere, so a search would match at any position. An
    // empty range outside the body widens to the whole message instead.
    const RedactionAnchor emptyOutside{"d", IntRange{50, 50}, print(u"", {0, 0})};
    const std::vector<MessageRecord> records{record("a", 0, "Me", "my pin is 9999"), record("b", 0, "Me", "short"),
                                             record("c", 0, "Me", "abc"), record("d", 0, "Me", "abc")};

    // The ranged redaction found before the widened one is absorbed, and so is one after.
    const auto resolution = RedactionSet::resolve({found, gone, found, tooLong, noFingerprint, emptyOutside}, records, key);
    for (const char* guid : {"a", "b", "c", "d"})
        EXPECT_EQ(resolution.redactions.redactions(guid), std::vector<Redaction>{whole(guid)}) << guid;
    // One entry for a message, in the order of the anchors. The anchor found for a adds nothing of
    // its own.
    EXPECT_EQ(resolution.wholeMessage, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(resolution.moved.empty());

    // An empty range inside the body always matches where it was stored.
    const RedactionAnchor emptyInside{"d", IntRange{1, 1}, print(u"", {0, 0})};
    EXPECT_EQ(RedactionSet::resolve({emptyInside}, records, key).redactions.redactions("d"),
              std::vector<Redaction>{ranged("d", 1, 1)});
}

TEST(RedactionAnchors, AnchorsOfMessagesNotLoadedAreRestoredAsStored)
{
    // The first fingerprint is not even hexadecimal and the second is absent. Neither matters,
    // because there is no body to compare with.
    const std::vector<RedactionAnchor> anchors{{"a", IntRange{3, 9}, "not checked"},
                                               {"b", IntRange{1, 2}, std::nullopt},
                                               {"c", std::nullopt, std::nullopt}};
    // No records at all, a record of another message, and a record without a guid, which cannot be
    // matched to an anchor.
    for (const auto& records : {std::vector<MessageRecord>{}, std::vector<MessageRecord>{record("x", 0, "Me", "hi")},
                                std::vector<MessageRecord>{record(std::nullopt, 0, "Me", "hi")}}) {
        const auto resolution = RedactionSet::resolve(anchors, records, key);
        RedactionSet expected;
        for (const auto& anchor : anchors)
            expected.add(anchor.redaction());
        EXPECT_EQ(resolution.redactions, expected);
        EXPECT_TRUE(resolution.wholeMessage.empty());
    }
}

TEST(RedactionAnchors, DifferentKeysGiveUnrelatedFingerprints)
{
    const std::string a = print(u"secret", {0, 6});
    const std::string b = RedactionSet::fingerprint(u"secret", {0, 6}, keyOf(1, 1));
    EXPECT_NE(a, b);
    // HMAC-SHA-256 gives 32 bytes, written as 64 lowercase hexadecimal digits.
    for (const std::string& fingerprint : {a, b}) {
        EXPECT_EQ(fingerprint.size(), 64u);
        EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos) << fingerprint;
    }
    // Under another key the stored fingerprint matches nowhere: the message is hidden whole.
    const RedactionAnchor anchor{"a", IntRange{0, 6}, b};
    EXPECT_EQ(RedactionSet::resolve({anchor}, {record("a", 0, "Me", "secret")}, key).wholeMessage,
              std::vector<std::string>{"a"});
}
