#include "support/DetectorTestSupport.h"

#include "ostrelkit/detection/SecretDetector.h"

namespace ostrel {
namespace {

using test::expectScans;
using test::message;

void expectCards(const std::vector<test::ScanCase>& cases)
{
    expectScans(SecretCategory::creditCard, cases);
}

TEST(Cards, SeparatorsAndWindows)
{
    expectCards({
        {"card 4111 1111 1111 1111 exp 12/30", {"4111 1111 1111 1111"}},
        {"4111-1111-1111-1111", {"4111-1111-1111-1111"}},
        {"4111.1111.1111.1111", {"4111.1111.1111.1111"}},
        {"4111\t1111 1111\n1111", {"4111\t1111 1111\n1111"}},
        {"4111111111111111", {"4111111111111111"}},
        {"4111  1111  1111  1111", {}},  // two spaces: no run of 12 digits
        // Twenty digits are more than a card; the first sixteen are one.
        {"4111 1111 1111 1111 2222", {"4111 1111 1111 1111"}},
        {"4111 1111 1111 1111 5555 5555 5555 4444", {"4111 1111 1111 1111", "5555 5555 5555 4444"}},
        {"3782 822463 10005", {"3782 822463 10005"}},
        // A short group may end a number, never sit inside one.
        {"4222 2222 2222 2", {"4222 2222 2222 2"}},
        {"4111 1111 1111 11 11", {}},
        {"12 4111 1111 1111 1111", {"4111 1111 1111 1111"}},
        // Checksum and issuer.
        {"4111 1111 1111 1112", {}},
        {"9900 0000 0002", {}},             // passes Luhn, no network starts with 99
        {"41111111111111113", {}},          // passes Luhn, but Visa has no 17-digit numbers
        {"5018 0000 0009", {"5018 0000 0009"}},
    });
}

TEST(Cards, Neighbourhood)
{
    expectCards({
        {"https://shop.example/pay/4111111111111111", {}},
        {"see www.example.com/4111-1111-1111-1111 ok", {}},
        {"https://a.example 4111 1111 1111 1111", {"4111 1111 1111 1111"}},  // after the link, not in it
        {"id=4111111111111111", {}},
        {"path/4111111111111111", {}},
        {"4111111111111111&x=1", {}},
        {"4111111111111111=total", {}},
        {"4111111111111111abc", {}},
        {"ref4111111111111111", {}},
        {"card4111111111111111", {"4111111111111111"}},
        {"VISA:4111111111111111", {"4111111111111111"}},
        {"cc#4111 1111 1111 1111", {"4111 1111 1111 1111"}},
        {"techno4111111111111111", {"4111111111111111"}},  // a longer word ending in a label
        {"#4111111111111111", {"4111111111111111"}},
        {"order:4111111111111111.", {"4111111111111111"}},
    });
}

TEST(Cards, RangesOnTheTextAsWritten)
{
    // An emoji (two units) and full-width digits, which the normalizer folds to ASCII.
    const std::u16string text = u"\U0001F4B3 \uFF14\uFF11\uFF11\uFF11 \uFF11\uFF11\uFF11\uFF11 \uFF11\uFF11\uFF11\uFF11 "
                                u"\uFF11\uFF11\uFF11\uFF11 ok";
    EXPECT_EQ(SecretDetector::ranges(text, {SecretCategory::creditCard}), (std::vector<IntRange>{{3, 22}}));
    const std::vector<MessageRecord> records{message("m", toUtf8(text))};
    EXPECT_EQ(SecretDetector::detect(records, {SecretCategory::creditCard}),
              (std::vector<DetectedSecret>{{"m", {3, 22}, SecretCategory::creditCard}}));
}

TEST(Cards, SplitOverMessages)
{
    const std::vector<MessageRecord> records{
        message("a", "card is 4111 1111", 0),
        message("b", "1111 1111", 20),
        message("c", "\U0001F44D 4111 1111 1111 1112", 40),  // a failed checksum across b and c
    };
    EXPECT_EQ(SecretDetector::detect(records, {SecretCategory::creditCard}),
              (std::vector<DetectedSecret>{{"a", {8, 17}, SecretCategory::creditCard},
                                           {"b", {0, 9}, SecretCategory::creditCard}}));
}

}  // namespace
}  // namespace ostrel
