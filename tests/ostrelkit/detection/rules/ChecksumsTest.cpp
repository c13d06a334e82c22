#include "ostrelkit/detection/rules/DetectorScan.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Validator = bool (*)(std::span<const uint8_t>);

DetectorScan::Digits digits(std::string_view text)
{
    DetectorScan::Digits out;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            out.push_back(static_cast<uint8_t>(c - '0'));
    return out;
}

struct DigitCase {
    const char* name;
    Validator validator;
    const char* number;
    bool valid;
};

// Published check values: the card networks' test numbers, the example numbers of the
// issuing authorities and of the algorithms' descriptions; each with a near miss.
TEST(Checksums, PublishedNumbers)
{
    using S = DetectorScan;
    const DigitCase cases[] = {
        {"luhnVisa", S::luhn, "4111 1111 1111 1111", true},
        {"luhnOneDigitOff", S::luhn, "4111 1111 1111 1112", false},
        {"luhnTransposed", S::luhn, "4111 1111 1111 1111 11", false},
        {"luhnCanadianSIN", S::luhn, "046 454 286", true},
        {"abaChase", S::abaRouting, "021000021", true},
        {"abaFedBoston", S::abaRouting, "011000015", true},
        {"abaWrongCheck", S::abaRouting, "021000022", false},
        {"abaEightDigits", S::abaRouting, "02100002", false},
        {"tfnAtoExample", S::tfnValid, "123 456 782", true},
        {"tfnOther", S::tfnValid, "876 543 210", true},
        {"tfnWrong", S::tfnValid, "123 456 789", false},
        {"tfnTenDigits", S::tfnValid, "1234567820", false},
        {"verhoeffWorkedExample", S::verhoeff, "2363", true},
        {"verhoeffWrongCheck", S::verhoeff, "2364", false},
        {"verhoeff12345", S::verhoeff, "123451", true},
        {"verhoeffAadhaarShape", S::verhoeff, "2341 2341 2346", true},
        {"cpfExample", S::cpfValid, "111.444.777-35", true},
        {"cpfOther", S::cpfValid, "529.982.247-25", true},
        {"cpfSecondCheckWrong", S::cpfValid, "111.444.777-36", false},
        {"cpfFirstCheckWrong", S::cpfValid, "111.444.777-45", false},
        {"cpfAllEqual", S::cpfValid, "111.111.111-11", false},  // the checks work out, the number is refused
        {"cpfTenDigits", S::cpfValid, "1114447773", false},
        {"nhsExample", S::nhsValid, "943 476 5919", true},
        {"nhsWrongCheck", S::nhsValid, "943 476 5918", false},
        {"nhsRemainderZero", S::nhsValid, "401 023 2080", true},
        {"nhsNineDigits", S::nhsValid, "943476591", false},
    };
    for (const DigitCase& c : cases)
        EXPECT_EQ(c.validator(digits(c.number)), c.valid) << c.name;
}

TEST(Checksums, NhsRemainderOneIsNeverValid)
{
    // 000 000 001 weighs 2: remainder 2. Walk the first nine digits until the remainder is
    // 1 and try every check digit.
    for (int first = 0; first < 1000; ++first) {
        auto number = digits("000000" + std::to_string(1000 + first).substr(1) + "0");
        int sum = 0;
        for (size_t i = 0; i < 9; ++i)
            sum += number[i] * (10 - static_cast<int>(i));
        if (sum % 11 != 1)
            continue;
        for (uint8_t check = 0; check < 10; ++check) {
            number[9] = check;
            EXPECT_FALSE(DetectorScan::nhsValid(number)) << first << " " << int(check);
        }
    }
}

TEST(Checksums, VerhoeffCatchesEverySingleErrorAndTransposition)
{
    // The property the dihedral tables exist for: a wrong entry in either table lets some
    // single-digit error or adjacent transposition through.
    const auto valid = digits("2341 2341 2346");
    ASSERT_TRUE(DetectorScan::verhoeff(valid));
    for (size_t i = 0; i < valid.size(); ++i) {
        for (uint8_t d = 0; d < 10; ++d) {
            if (d == valid[i])
                continue;
            auto changed = valid;
            changed[i] = d;
            EXPECT_FALSE(DetectorScan::verhoeff(changed)) << i << "=" << int(d);
        }
        if (i + 1 < valid.size() && valid[i] != valid[i + 1]) {
            auto swapped = valid;
            std::swap(swapped[i], swapped[i + 1]);
            EXPECT_FALSE(DetectorScan::verhoeff(swapped)) << "swap " << i;
        }
    }
    // Every leading digit and position, with the check digit that completes it.
    for (uint8_t a = 0; a < 10; ++a)
        for (uint8_t b = 0; b < 10; ++b) {
            int completions = 0;
            for (uint8_t c = 0; c < 10; ++c)
                completions += DetectorScan::verhoeff(std::vector<uint8_t>{a, b, 7, 1, 3, 9, 0, 5, c}) ? 1 : 0;
            EXPECT_EQ(completions, 1) << int(a) << int(b);
        }
}

TEST(Checksums, CardIssuers)
{
    struct Case {
        const char* number;
        bool accepted;
    };
    const Case cases[] = {
        {"4111 1111 1111 1111", true},       // Visa
        {"4222 2222 2222 2", true},          // Visa, 13 digits
        {"4111 1111 1111 1111 0", false},    // Visa has no 17-digit numbers
        {"5555 5555 5555 4444", true},       // Mastercard
        {"2223 0031 2200 3222", true},       // Mastercard 2-series
        {"2221 0000 0000 0000 0", false},    // the 2-series only in 16 digits
        {"3782 822463 10005", true},         // American Express
        {"6011 1111 1111 1117", true},       // Discover
        {"3530 1113 3330 0000", true},       // JCB
        {"3056 930902 5904", true},          // Diners Club
        {"3622 720627 1667", true},          // Diners Club
        {"6200 0000 0000 0005", true},       // UnionPay
        {"6759 6498 2643 8453", true},       // Maestro
        {"5018 0000 0009", true},            // Maestro, 12 digits
        {"2200 0000 0000 0004", true},       // Mir
        {"2200 0000 0000 0000 004", true},   // Mir in 19 digits
        {"9792 0000 0000 0003", true},       // Troy
        {"9792 0000 0000 0000 3", false},    // Troy only in 16
        {"9900 0000 0002", false},           // no network
        {"411", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectorScan::issuerAccepts(digits(c.number)), c.accepted) << c.number;
    EXPECT_TRUE(DetectorScan::luhn(digits("3782 822463 10005")));
}

TEST(Checksums, SsnShape)
{
    struct Case {
        int area, group, serial;
        bool valid;
    };
    const Case cases[] = {
        {123, 45, 6789, true}, {0, 45, 6789, false},   {666, 45, 6789, false}, {123, 0, 6789, false},
        {123, 45, 0, false},   {899, 1, 1, true},      {900, 70, 1234, true},  {900, 12, 1234, false},
        {999, 99, 1, true},    {950, 93, 1234, false}, {950, 89, 1234, false}, {950, 50, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectorScan::ssnShape(c.area, c.group, c.serial), c.valid) << c.area << "-" << c.group;
}

TEST(Checksums, TextValidators)
{
    struct Case {
        const char* name;
        bool (*validator)(U16View);
        std::u16string_view text;
        bool valid;
    };
    using S = DetectorScan;
    const Case cases[] = {
        {"ibanGB", S::mod97, u"GB82WEST12345698765432", true},
        {"ibanDE", S::mod97, u"DE89370400440532013000", true},
        {"ibanFR", S::mod97, u"FR1420041010050500013M02606", true},
        {"ibanWrongDigit", S::mod97, u"GB82WEST12345698765433", false},
        {"ibanLowerCase", S::mod97, u"gb82west12345698765432", false},
        {"ibanWithSpace", S::mod97, u"GB82 WEST12345698765432", false},
        {"ibanEmpty", S::mod97, u"", false},
        {"nirExample", S::nirValid, u"2 55 08 14 168 025 38", true},
        {"nirWrongKey", S::nirValid, u"2 55 08 14 168 025 39", false},
        {"nirCorsica2A", S::nirValid, u"1 85 05 2A 006 048 71", true},
        {"nirCorsica2B", S::nirValid, u"1 85 05 2b 006 048 01", true},
        {"nirCorsicaKeyOfMainland", S::nirValid, u"1 85 05 2A 006 048 30", false},
        {"nirShort", S::nirValid, u"2 55 08 14 168 025 3", false},
        {"nirLetters", S::nirValid, u"2 55 08 14 168 0X5 38", false},
        {"fiscalExample", S::codiceFiscaleValid, u"RSSMRA85T10A562S", true},
        {"fiscalLowerCase", S::codiceFiscaleValid, u"rssmra85t10a562s", true},
        {"fiscalWrongCheck", S::codiceFiscaleValid, u"RSSMRA85T10A562T", false},
        {"fiscalOtherCharacter", S::codiceFiscaleValid, u"RSSMRA85T10A5_2S", false},
        {"fiscalNonAscii", S::codiceFiscaleValid, u"RSSMRA85T10A56\u00C9S", false},
        {"fiscalShort", S::codiceFiscaleValid, u"RSSMRA85T10A562", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.validator(c.text), c.valid) << c.name;
}

TEST(Checksums, DniAndNieLetters)
{
    struct Case {
        std::u16string_view prefix, number, letter;
        bool valid;
    };
    const Case cases[] = {
        {u"", u"12345678", u"Z", true},  {u"", u"12345678", u"z", true},  {u"", u"12345678", u"A", false},
        {u"X", u"1234567", u"L", true},  {u"x", u"1234567", u"L", true},  {u"Y", u"1234567", u"X", true},
        {u"Y", u"1234567", u"L", false}, {u"A", u"1234567", u"L", false}, {u"", u"12345", u"Z", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectorScan::dniLetterValid(c.prefix, c.number, c.letter), c.valid)
            << toUtf8(c.prefix) << toUtf8(c.number) << toUtf8(c.letter);
}

TEST(Checksums, DigitsOfKeepsOnlyAsciiDigits)
{
    const std::u16string text = u"a1-2 \uFF13\u0664 9";  // full-width 3 and Arabic-Indic 4 are dropped
    const TextProfile profile(text, true);
    const DetectorScan scan(text, std::nullopt, {}, profile, nullptr);
    EXPECT_EQ(scan.digitsOf({0, static_cast<int64_t>(text.size())}), (DetectorScan::Digits{1, 2, 9}));
    EXPECT_EQ(scan.digitsOf({2, 4}), (DetectorScan::Digits{2}));
}

}  // namespace
}  // namespace ostrel
