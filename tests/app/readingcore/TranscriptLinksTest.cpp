/*
 * Pins the format of the links that carry a redaction or a range to redact, and what a click on
 * one may do. RedactionLink and RedactInPlaceLink each write a link with url() and read it back,
 * giving nothing for links they refuse. Neither compares a range with the transcript, so
 * LinkClick::read() takes the payload's length and decides whether to act.
 */
#include "app/readingcore/TranscriptLinks.h"

#include <gtest/gtest.h>

#include <random>

namespace ostrel {
namespace {

// The mark's own place in the text, {0, 10}, is arbitrary: the link carries only the guid and the
// optional range.
Transcript::RedactedMark mark(std::string guid, std::optional<IntRange> range)
{
    return {{0, 10}, Redaction{std::move(guid), range}};
}

TEST(RedactionLink, PartialMarkWritesItsItemsInOrderAndReadsBack)
{
    const std::optional<std::string> link = RedactionLink::url(mark("ABC-1", IntRange{3, 9}));
    ASSERT_TRUE(link);
    EXPECT_EQ(*link, "x-ostrel-unredact://r?g=ABC-1&lo=3&hi=9");
    EXPECT_EQ(RedactionLink::redaction(*link), (Redaction{"ABC-1", IntRange{3, 9}}));
    const std::string whole = *RedactionLink::url(mark("ABC-1", std::nullopt));
    EXPECT_EQ(whole, "x-ostrel-unredact://r?g=ABC-1");
    EXPECT_EQ(RedactionLink::redaction(whole), (Redaction{"ABC-1", std::nullopt}));
}

// Any guid, whatever bytes it holds, comes back from its link unchanged.
TEST(RedactionLink, EveryGuidRoundTrips)
{
    // The fixed seed repeats the same guids on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> size(0, 24);
    std::uniform_int_distribution<int64_t> position(-5, 1'000'000);
    for (int round = 0; round < 2000; ++round) {
        std::string guid;
        // The size is drawn once, in the loop's initializer. It may be 0, so the empty guid is
        // covered too, as are zero bytes inside a guid.
        for (int i = size(random); i > 0; --i)
            guid.push_back(static_cast<char>(byte(random)));
        const int64_t lo = position(random);
        // Adding a distance that is never negative keeps hi at or above lo; the reader refuses a
        // reversed range, which would break the round trip. Every third round has no range at all.
        const std::optional<IntRange> range =
            round % 3 == 0 ? std::nullopt : std::optional(IntRange{lo, lo + std::abs(position(random))});
        const std::optional<std::string> link = RedactionLink::url(mark(guid, range));
        ASSERT_TRUE(link);
        EXPECT_EQ(RedactionLink::redaction(*link), (Redaction{guid, range})) << *link;
    }
}

TEST(RedactionLink, ReadsOnlyWellFormedLinksOfItsScheme)
{
    struct Case {
        const char* link;
        std::optional<Redaction> expected;
    };
    // A bound that is missing, empty, not a number or too large for 64 bits drops the range but
    // keeps the guid. A range that parses but runs backwards, as 5 to 4 does, refuses the whole
    // link, and so does a missing guid, though an empty one is accepted. The host is ignored, the
    // scheme must match in case, and %2B1 is decoded to +1 and read as 1.
    const Case cases[] = {
        {"x-ostrel-unredact://r?g=G&lo=1", Redaction{"G", std::nullopt}},
        {"x-ostrel-unredact://elsewhere?g=G&lo=1&hi=4", Redaction{"G", IntRange{1, 4}}},
        {"x-ostrel-unredact://r?g=&lo=1&hi=4", Redaction{"", IntRange{1, 4}}},
        {"x-ostrel-unredact://r?g=G&lo=%2B1&hi=4", Redaction{"G", IntRange{1, 4}}},
        {"x-ostrel-unredact://r?g=G&lo=1x&hi=4", Redaction{"G", std::nullopt}},
        {"x-ostrel-unredact://r?g=G&lo=&hi=4", Redaction{"G", std::nullopt}},
        {"x-ostrel-unredact://r?g=G&lo=99999999999999999999&hi=4", Redaction{"G", std::nullopt}},
        {"x-ostrel-unredact://r?g=G&lo=5&hi=4", std::nullopt},
        {"x-ostrel-unredact://r?lo=1&hi=4", std::nullopt},
        {"x-ostrel-unredact://r?g", std::nullopt},
        {"X-Ostrel-Unredact://r?g=G", std::nullopt},
        {"https://example.com/?g=G", std::nullopt},
        {"x-ostrel-unredact://r?g=a b", std::nullopt},
        {"x-ostrel-unredact://r?g=%zz", std::nullopt},
        {"x-ostrel-unredact://r", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedactionLink::redaction(c.link), c.expected) << c.link;
}

// Unlike the link above, this one needs both numbers: without either there is no range to fall
// back on. A negative start still reads back, because bounds are left to LinkClick. Host and item
// order do not matter.
TEST(RedactInPlaceLink, CarriesATranscriptRangeUnchecked)
{
    const std::string link = *RedactInPlaceLink::url({10, 5});
    EXPECT_EQ(link, "x-ostrel-redact://r?lo=10&len=5");
    EXPECT_EQ(RedactInPlaceLink::range(link), (UnitRange{10, 5}));
    struct Case {
        const char* link;
        std::optional<UnitRange> expected;
    };
    const Case cases[] = {
        {"x-ostrel-redact://r?lo=-3&len=5", UnitRange{-3, 5}},
        {"x-ostrel-redact://any?len=5&lo=2", UnitRange{2, 5}},
        {"x-ostrel-redact://r?lo=10", std::nullopt},
        {"x-ostrel-redact://r?lo=&len=5", std::nullopt},
        {"x-ostrel-redact://r?lo=ten&len=5", std::nullopt},
        {"x-ostrel-redact://r?lo=1.5&len=5", std::nullopt},
        {"x-ostrel-unredact://r?lo=1&len=5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedactInPlaceLink::range(c.link), c.expected) << c.link;
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

TEST(LinkClick, ActsOnlyOnPositionsInsideThePayload)
{
    struct Case {
        const char* link;
        const char* expected;  // "redact", "arm" or "nothing"
    };
    // With a payload of 100, 95 + 5 ends exactly at the end and is accepted, while 96 + 5 = 101 is
    // not. An empty range redacts nothing. For the largest 64-bit length, lo + len would overflow,
    // so the bounds have to hold without relying on that sum.
    const Case cases[] = {
        {"x-ostrel-redact://r?lo=0&len=5", "redact"},
        {"x-ostrel-redact://r?lo=95&len=5", "redact"},
        {"x-ostrel-redact://r?lo=96&len=5", "nothing"},
        {"x-ostrel-redact://r?lo=-3&len=5", "nothing"},
        {"x-ostrel-redact://r?lo=3&len=0", "nothing"},
        {"x-ostrel-redact://r?lo=3&len=9223372036854775807", "nothing"},
        {"x-ostrel-unredact://r?g=G", "arm"},
        {"x-ostrel-unredact://r?g=G&lo=0&hi=0", "arm"},
        {"x-ostrel-unredact://r?g=G&lo=-1&hi=4", "nothing"},
        {"x-ostrel-unredact://r?g=G&lo=1&hi=4294967296", "nothing"},
        {"https://example.com/", "nothing"},
        {"javascript:alert(1)", "nothing"},
    };
    for (const Case& c : cases) {
        const LinkClick::Action action = LinkClick::read(c.link, 100);
        const char* got = std::holds_alternative<LinkClick::Redact>(action)        ? "redact"
                          : std::holds_alternative<LinkClick::ArmUnredact>(action) ? "arm"
                                                                                   : "nothing";
        // Both sides are C strings, so their characters are compared rather than their pointers.
        EXPECT_STREQ(got, c.expected) << c.link;
    }
}

}  // namespace
}  // namespace ostrel
