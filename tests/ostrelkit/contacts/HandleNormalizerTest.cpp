/*
 * Checks how raw handles become lookup keys and how those keys find contacts. normalizePhone turns
 * a number into "+", calling code and national digits by the rules of a region, and
 * HandleNormalizer applies it next to the lower-casing of addresses. withNationalFallback then
 * covers contacts saved under the wrong calling code, and resolve runs the whole path from stored
 * labels to names. Most checks are tables of input and expected output; the last test changes
 * ICU's default locale and puts it back.
 */
#include "ostrelkit/contacts/HandleNormalizer.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <set>

using namespace ostrel;
using ContactsMap::normalizePhone;

namespace {

// An empty expected means that raw is not taken for a phone number in that region.
struct PhoneCase {
    const char* region;
    const char* raw;
    std::optional<std::string> expected;
};

// Lets GoogleTest print a readable case in its output. It must stay in the same namespace as
// PhoneCase to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const PhoneCase& c)
{
    return out << c.region << " '" << c.raw << "'";
}

class NormalizePhone : public testing::TestWithParam<PhoneCase> {};

TEST_P(NormalizePhone, GivesTheInternationalForm)
{
    EXPECT_EQ(normalizePhone(GetParam().raw, GetParam().region), GetParam().expected);
}

const std::optional<std::string> none;

// Two rows traced. US "011 123 45": without 011 five digits remain, too few, so all of 01112345 is
// read as national; it loses its 0 and gets the 1, giving +11112345. RU "8 912 345-67-8": ten
// digits, so the 8 stays and +7 goes in front, while the eleven-digit form above it swaps its 8
// for the 7. Rows differ in one detail each, so a change to a region's rule shows up in the row
// that depends on it.
INSTANTIATE_TEST_SUITE_P(
    Regions, NormalizePhone,
    testing::Values(
        // North America: ten digits get the 1, eleven starting with 1 already have it.
        PhoneCase{"US", "(415) 555-0132", "+14155550132"},
        PhoneCase{"US", "1 415 555 0132", "+14155550132"},
        PhoneCase{"US", "011 44 20 7946 0958", "+442079460958"},
        PhoneCase{"US", "00 44 20 7946 0958", "+442079460958"},
        PhoneCase{"US", "555-0132", "+15550132"},  // seven digits are enough
        PhoneCase{"US", "555-013", none},          // six are not
        PhoneCase{"US", "1-800-FLOWERS", none},    // letters are dropped, not read
        PhoneCase{"US", "jane@555-0132.example", none},
        // An exit code that leaves fewer than seven digits is read as a national number.
        PhoneCase{"US", "011 123 45", "+11112345"},
        // "+" anywhere makes the number international, with all its digits.
        PhoneCase{"US", "+44 (0) 20 7946 0958", "+4402079460958"},
        PhoneCase{"US", "12+34567", "+1234567"},
        // Digits of other scripts read as ASCII; a digit with a combining mark is no digit.
        PhoneCase{"US", "\u0664\u0661\u0665 \u0665\u0665\u0665 \u0660\u0661\u0663\u0662", "+14155550132"},
        PhoneCase{"US", "\uff14\uff11\uff15\uff15\uff15\uff15\uff10\uff11\uff13\uff12", "+14155550132"},
        PhoneCase{"US", "1\u20e3 415 555 0132", "+14155550132"},
        PhoneCase{"GB", "020 7946 0958", "+442079460958"},
        PhoneCase{"GB", "07700 900123", "+447700900123"},
        PhoneCase{"GB", "00 1 415 555 0132", "+14155550132"},
        PhoneCase{"gb", "020 7946 0958", "+442079460958"},  // the region is upper-cased
        PhoneCase{"IT", "06 1234 5678", "+390612345678"},   // the 0 belongs to the number
        PhoneCase{"IT", "347 123 4567", "+393471234567"},
        PhoneCase{"HU", "06 30 123 4567", "+36301234567"},
        PhoneCase{"HU", "30 123 4567", "+36301234567"},
        PhoneCase{"HU", "01 234 5678", "+36012345678"},  // only "06" is a trunk prefix there
        PhoneCase{"RU", "8 912 345-67-89", "+79123456789"},
        PhoneCase{"RU", "7 912 345-67-89", "+779123456789"},
        PhoneCase{"RU", "912 345-67-89", "+79123456789"},
        PhoneCase{"RU", "8 912 345-67-8", "+78912345678"},  // only eleven digits lose the 8
        PhoneCase{"AU", "0011 44 20 7946 0958", "+442079460958"},
        PhoneCase{"AU", "00 44 20 7946 0958", "+442079460958"},
        PhoneCase{"AU", "0412 345 678", "+61412345678"},
        PhoneCase{"JP", "010 44 20 7946 0958", "+442079460958"},
        PhoneCase{"JP", "090-1234-5678", "+819012345678"},
        // A region outside the table dials as code 1 and drops one leading 0.
        PhoneCase{"ZZ", "020 7946 0958", "+12079460958"},
        PhoneCase{"ZZ", "00 44 20 7946 0958", "+442079460958"},
        PhoneCase{"ZZ", "011 44 20 7946 0958", "+111442079460958"},
        PhoneCase{"ZZ", "1 415 555 0132", "+14155550132"}));

// Codes are tried from the shortest: for +442079460958 first 4, which is unknown, then 44. For
// +8001234567 neither 8, 80 nor 800 is known, so there is no code. Extra plus signs are skipped.
TEST(CallingCode, ShorterKnownCodesWin)
{
    EXPECT_EQ(ContactsMap::callingCode("+14155550132"), "1");
    EXPECT_EQ(ContactsMap::callingCode("+442079460958"), "44");  // 4 alone is no code
    EXPECT_EQ(ContactsMap::callingCode("+358401234567"), "358");
    EXPECT_EQ(ContactsMap::callingCode("++7912"), "7");
    EXPECT_EQ(ContactsMap::callingCode("+8001234567"), std::nullopt);
    EXPECT_EQ(ContactsMap::callingCode("+"), std::nullopt);
    EXPECT_EQ(ContactsMap::callingCode("+4\u03014"), std::nullopt);  // "4́" is not "4"
}

// Regions may share a code, which is why 244 regions have 205 distinct ones: VA has 39 like IT,
// and UM has 1 like US.
TEST(CallingCode, TableHasEveryRegionOnce)
{
    const auto& codes = ContactsMap::callingCodes();
    EXPECT_EQ(codes.size(), 244u);
    std::set<std::string> distinct;
    for (const auto& [region, code] : codes)
        distinct.insert(code);
    EXPECT_EQ(distinct.size(), 205u);
    EXPECT_EQ(codes.at("VA"), "39");
    EXPECT_EQ(codes.at("UM"), "1");
    EXPECT_EQ(codes.at("UZ"), "998");
}

// Addresses are lower-cased beyond ASCII, phone numbers get their international form, and whatever
// is neither comes back unchanged, capitals included. normalizeHandle does the same with the
// region passed in the call.
TEST(HandleNormalizer, SortsHandlesIntoPhonesAddressesAndOthers)
{
    const HandleNormalizer us{"US"};
    EXPECT_EQ(us("Jane.Doe@Example.COM"), "jane.doe@example.com");
    EXPECT_EQ(us("\u00c9LODIE@EXAMPLE.FR"), "\u00e9lodie@example.fr");
    EXPECT_EQ(us("Jose\u0301@x.com"), "jos\u00e9@x.com");  // keys are NFC
    EXPECT_EQ(us("urn:biz:ABC-123"), "urn:biz:ABC-123");
    EXPECT_EQ(us("555-CALL-NOW"), "555-CALL-NOW");
    EXPECT_EQ(us("(415) 555-0132"), "+14155550132");
    EXPECT_EQ(us("12345"), "12345");  // not a phone number: kept as stored
    EXPECT_EQ(ContactsMap::normalizeHandle("020 7946 0958", "GB"), "+442079460958");
}

using Names = std::map<std::string, std::string>;

TEST(NationalFallback, TakesTheOneContactUnderAnotherCallingCode)
{
    // A British number saved in national form by a user in the US reads as +1 2079460958.
    const Names names{{"+12079460958", "Ann"}, {"+12125550100", "Bob"}};
    const Names ids{{"+12079460958", "card-ann"}, {"+12125550100", "card-bob"}};
    // The handle is listed twice and comes back as one entry. The address matches no contact and
    // adds none, so the result has the two given names plus one.
    const auto result =
        ContactsMap::withNationalFallback(names, ids, {"+442079460958", "+442079460958", "ann@example.com"});
    EXPECT_EQ(result.names.at("+442079460958"), "Ann");
    EXPECT_EQ(result.contactIDs.at("+442079460958"), "card-ann");
    EXPECT_EQ(result.names.size(), 3u);
}

// The rows together fix the rule: the last nine digits must agree, the calling codes must differ,
// and the matches must be one contact. In "unknown calling code" the tenth digit from the end
// differs (1 against 2) and Ann is still found; in "eight digits" the ninth differs (1 against 4)
// and she is not.
TEST(NationalFallback, LeavesAmbiguousAndSameCountryMatchesAlone)
{
    struct Case {
        const char* what;
        Names names;
        Names ids;
        const char* handle;
        // Empty when the handle must stay out of the resulting names.
        std::optional<std::string> expected;
    };
    // Contact IDs decide whether two matches are one person; where there are none, equal names do.
    // A handle that already has a name keeps it, as Zoe does.
    const std::vector<Case> cases{
        {"two different contacts", {{"+12079460958", "Ann"}, {"+612079460958", "Ben"}},
         {{"+12079460958", "a"}, {"+612079460958", "b"}}, "+442079460958", std::nullopt},
        {"one contact under two codes", {{"+12079460958", "Ann"}, {"+612079460958", "Ann"}},
         {{"+12079460958", "a"}, {"+612079460958", "a"}}, "+442079460958", "Ann"},
        {"same calling code", {{"+443079460958", "Ann"}}, {{"+443079460958", "a"}}, "+442079460958", std::nullopt},
        {"unknown calling code is another code", {{"+8001079460958", "Ann"}}, {}, "+442079460958", "Ann"},
        {"no ids, same name", {{"+12079460958", "Ann"}, {"+612079460958", "Ann"}}, {}, "+442079460958", "Ann"},
        {"no ids, two names", {{"+12079460958", "Ann"}, {"+612079460958", "Ben"}}, {}, "+442079460958",
         std::nullopt},
        {"handle already named", {{"+12079460958", "Ann"}, {"+442079460958", "Zoe"}}, {}, "+442079460958", "Zoe"},
        {"eight digits are too few", {{"+179460958", "Ann"}}, {}, "+4479460958", std::nullopt},
        {"no plus", {{"+12079460958", "Ann"}}, {}, "442079460958", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = ContactsMap::withNationalFallback(c.names, c.ids, {c.handle});
        const auto found = result.names.find(c.handle);
        EXPECT_EQ(found == result.names.end() ? std::nullopt : std::optional(found->second), c.expected) << c.what;
    }
}

TEST(Resolve, LabelsEveryRowAndCountsTheNamedOnes)
{
    const std::map<int64_t, std::string> labels{
        {1, "(415) 555-0132"}, {2, "JANE@X.COM"}, {3, "+44 20 7946 0958"}, {4, "nobody@x.com"}, {7, "urn:x:1"}};
    const Names contacts{{"+14155550132", "Bob"}, {"jane@x.com", "Jane"}, {"+12079460958", "Ann"}};
    // Rows 1 and 2 match once normalized. Row 3 needs the fallback, since +442079460958 and
    // +12079460958 share their last nine digits. Rows 4 and 7 keep their stored text and are not
    // counted, hence three.
    const auto result = ContactsMap::resolve(labels, contacts, "US");
    const std::map<int64_t, std::string> expected{
        {1, "Bob"}, {2, "Jane"}, {3, "Ann"}, {4, "nobody@x.com"}, {7, "urn:x:1"}};
    EXPECT_EQ(result.resolved, expected);
    EXPECT_EQ(result.matched, 3);
}

TEST(CurrentRegion, ComesFromTheDefaultLocaleCountry)
{
    // The default locale belongs to the whole process. It has to be restored at the end, or later
    // tests would run in another region; the checks between are EXPECT, which do not leave the
    // test early.
    const icu::Locale saved = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en", "GB"), status);
    EXPECT_EQ(ContactsMap::currentRegion(), "GB");
    icu::Locale::setDefault(icu::Locale("fr"), status);
    // "fr" carries no country, and the region then falls back to US.
    EXPECT_EQ(ContactsMap::currentRegion(), "US");
    icu::Locale::setDefault(saved, status);
}

}  // namespace
