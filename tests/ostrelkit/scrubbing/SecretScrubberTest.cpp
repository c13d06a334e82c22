#include "support/DetectorTestSupport.h"

#include "ostrelkit/redaction/BodySplice.h"
#include "ostrelkit/scrubbing/SecretScrubber.h"
#include "ostrelkit/detection/TextProfile.h"

#include <gtest/gtest.h>

#include <thread>

namespace ostrel {
namespace {

using test::message;
using test::slice;

// The removed pieces of a text, as written.
std::vector<std::string> removed(const std::string& text, ScrubberCategorySet categories, bool gated = true)
{
    std::vector<std::string> pieces;
    for (const IntRange& range : SecretScrubber::ranges(std::string_view(text), categories, gated))
        pieces.push_back(slice(text, range));
    return pieces;
}

struct Case {
    std::string text;
    std::vector<std::string> removed;
};

void expectTable(const std::vector<Case>& cases, ScrubberCategorySet categories)
{
    for (const Case& c : cases)
        EXPECT_EQ(removed(c.text, categories), c.removed) << c.text;
}

TEST(SecretScrubber, PhoneNumbers)
{
    expectTable(
        {
            {"call me at (650) 253-0000 tonight", {"(650) 253-0000"}},
            {"my cell is 415-555-0134", {"415-555-0134"}},
            {"ring +44 20 7946 0958 from London", {"+44 20 7946 0958"}},
            {"Berlin office +49 30 901820", {"+49 30 901820"}},
            {"Paris: +33 1 42 68 53 00.", {"+33 1 42 68 53 00"}},
            {"Sydney +61 2 9374 4000", {"+61 2 9374 4000"}},
            {"café ünd 4155550123 ok", {"4155550123"}},  // offsets counted in UTF-16 after non-ASCII text
            // Labelled serial, order and tracking numbers stay, also behind a number sign.
            {"order 4155550123", {}},
            {"Tracking #  4155550123", {}},
            {"serial no. 6502530000", {}},
            // Not phone numbers at all.
            {"it costs 1234 dollars", {}},
            {"from 1999-2004 I lived there", {}},
            {"open 0900-1700 daily", {}},
            {"see you at 5", {}},
        },
        {ScrubberCategory::phone});
}

TEST(SecretScrubber, PhoneNumbersAreReadInTheGivenRegion)
{
    const std::u16string text = u"ring 020 7946 0958 now";
    EXPECT_TRUE(SecretScrubber::phones(text, "US").empty());
    const auto british = SecretScrubber::phones(text, "GB");
    ASSERT_EQ(british.size(), 1u);
    EXPECT_EQ(toUtf8(U16View(text).substr(5, 13)), "020 7946 0958");
    EXPECT_EQ(british[0], (IntRange{5, 18}));
}

TEST(SecretScrubber, MayHoldAddress)
{
    struct AddressCase {
        std::u16string_view text;
        bool expected;
    };
    const AddressCase cases[] = {
        {u"be there in 5 minutes", false},
        {u"we were 12 people", false},
        {u"meet at 221 Baker Street", true},
        {u"I live at 12 elm", true},
        {u"Hauptstraße 5", true},
        {u"see Baker 221", true},
        {u"see baker 221", false},  // the word before the number is not capitalised
        {u"abc123 def", false},     // the number belongs to a word
        {u"12", false},
        {u"12b", false},            // the letters after the number end the text
        {u"", false},
        {u"4 ÉLM", true},
    };
    for (const AddressCase& t : cases)
        EXPECT_EQ(SecretScrubber::mayHoldAddress(t.text), t.expected) << toUtf8(t.text);
}

TEST(SecretScrubber, StreetAddresses)
{
    expectTable(
        {
            {"meet at 221B Baker Street at noon", {"221B Baker Street"}},
            {"ship to 1600 Pennsylvania Ave NW, Washington, DC 20500 please",
             {"1600 Pennsylvania Ave NW, Washington, DC 20500"}},
            {"I'm at 12 W 34th St Apt 5 now", {"12 W 34th St Apt 5"}},
            {"10 Downing St, London SW1A 2AA", {"10 Downing St, London SW1A 2AA"}},
            {"new place: 42 maple ave", {"42 maple ave"}},
            {"Hauptstraße 5, 10115 Berlin", {"Hauptstraße 5, 10115 Berlin"}},
            {"wohne in der Berliner Str. 12a, 10115 Berlin", {"Berliner Str. 12a, 10115 Berlin"}},
            // The gate sees no street word next to this number, so the recogniser never runs.
            {"wohne in der Berliner Str. 12a", {}},
            {"Via Roma 12 is lovely", {"Via Roma 12"}},
            {"on 12 rue de Rivoli", {"12 rue de Rivoli"}},
            // Without a number there is nothing to remove.
            {"I walked down Baker Street", {}},
            {"walked 2 blocks down Main Street", {}},
            {"3 dogs on the street", {}},
            {"we need 4 more people at the Court", {}},
        },
        {ScrubberCategory::postalAddress});
    EXPECT_TRUE(SecretScrubber::codeLikeAddress(u"CA-94"));
    EXPECT_FALSE(SecretScrubber::codeLikeAddress(u"CA-94 Main St"));
}

TEST(SecretScrubber, EmailAddresses)
{
    expectTable(
        {
            {"write to dana.smith+news@example.com today", {"dana.smith+news@example.com"}},
            {"mail me: jürgen@müller.de", {"jürgen@müller.de"}},
            {"dana(at)example(dot)org", {"dana(at)example(dot)org"}},
            {"dana [at] example [dot] com", {"dana [at] example [dot] com"}},
            {"dana @ example.com", {"dana @ example.com"}},
            // A space by the at sign: only a common domain and a leading letter make it one.
            {"dana @ example.zz", {}},
            {"42 @ example.com", {}},
            // Spoken forms.
            {"it's dana at example dot com", {"dana at example dot com"}},
            {"write j.doe at mail dot co dot uk", {"j.doe at mail dot co dot uk"}},
            {"i'm at the shop dot com", {}},
            {"she is at home dot com", {}},
            {"we met at work", {}},
        },
        {ScrubberCategory::email});
}

TEST(SecretScrubber, OneTimeCodes)
{
    expectTable(
        {
            {"Your verification code is 48213.", {"48213"}},
            {"Your code: 123-456. Don't share it.", {"123-456"}},
            {"482913 is your Acme login code", {"482913"}},
            {"Use 7731 to verify your account", {"7731"}},
            {"Your login code is a1b2c3", {"a1b2c3"}},
            {"@accounts.example.com #839201", {"839201"}},
            {"G-482913 is your Google verification code.", {"G-482913"}},
            {"您的验证码是 583920", {"583920"}},
            {"Tu código de verificación es 4821", {"4821"}},
            {"Ihr Bestätigungscode lautet 918273", {"918273"}},
            // Other kinds of code and plain numbers.
            {"my zip code is 94110", {}},
            {"use promo code 2024 for 10% off", {}},
            {"the meeting is in room 4821", {}},
            {"I ran 10000 steps today", {}},
            {"g-48291 is lower case", {}},
        },
        {ScrubberCategory::otp});
}

TEST(SecretScrubber, RangesAreMappedBackAndNested)
{
    // Full-width digits are folded for the finders; the range is where they were written.
    const std::string fullWidth = "Your verification code is ４８２１３";
    EXPECT_EQ(removed(fullWidth, {ScrubberCategory::otp}), std::vector<std::string>{"４８２１３"});

    // The code inside a phone-like digit run is held by the number: only the outer range.
    const std::string both = "Your login code is 4155550123";
    EXPECT_EQ(removed(both, {ScrubberCategory::phone, ScrubberCategory::otp}),
              std::vector<std::string>{"4155550123"});

    // An address whose number is also found elsewhere: partly overlapping ranges both stay
    // and splice into one token.
    const std::u16string text = u"mail dana@example.com 415-555-0134";
    const auto ranges = SecretScrubber::ranges(text, ScrubberCategorySet::all());
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_LT(ranges[0].lower, ranges[1].lower);
}

TEST(SecretScrubber, NothingToDo)
{
    EXPECT_TRUE(SecretScrubber::ranges(std::string_view("call 415-555-0134"), {}).empty());
    EXPECT_TRUE(SecretScrubber::ranges(std::string_view(""), ScrubberCategorySet::all()).empty());
    // Ungated, the finders run without their pre-tests and still find what is there.
    EXPECT_EQ(removed("dana at example dot com", {ScrubberCategory::email}, false),
              std::vector<std::string>{"dana at example dot com"});
}

TEST(SecretScrubber, ScrubTurnsRangesIntoRedactions)
{
    const std::vector<MessageRecord> records{
        message("a", "call 415-555-0134 or dana@example.com"),
        message(std::nullopt, "call 415-555-0134"),
        message("c", "nothing here"),
    };
    EXPECT_TRUE(SecretScrubber::scrub(records, {}).isEmpty());
    const RedactionSet set = SecretScrubber::scrub(records, ScrubberCategorySet::all());
    EXPECT_EQ(set.all(), (std::vector<Redaction>{{"a", IntRange{5, 17}}, {"a", IntRange{21, 37}}}));

    // Spliced, each removal reads as the redaction token.
    const U16String body = toUtf16(records[0].text);
    const auto subs = BodySplice::substitutions(body, records[0].guid, set, nullptr, false);
    EXPECT_EQ(toUtf8(BodySplice::apply(body, subs)), "call [redacted] or [redacted]");
}

TEST(SecretScrubber, RunsOnManyThreads)
{
    const std::string text = "call 415-555-0134, mail dana@example.com, code is 482913, at 12 Elm Street";
    const auto expected = removed(text, ScrubberCategorySet::all());
    ASSERT_EQ(expected.size(), 4u);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i)
                if (removed(text, ScrubberCategorySet::all()) != expected)
                    ++mismatches;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace ostrel
