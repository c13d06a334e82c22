#include "support/DetectorTestSupport.h"

#include "ostrelkit/detection/SecretDetector.h"

namespace ostrel {
namespace {

using test::message;

void expectSsns(const std::vector<test::ScanCase>& cases)
{
    test::expectScans(SecretCategory::ssn, cases);
}

void expectIds(const std::vector<test::ScanCase>& cases)
{
    test::expectScans(SecretCategory::idNumber, cases);
}

TEST(Ssns, SeparatedForm)
{
    expectSsns({
        {"123-45-6789", {"123-45-6789"}},
        {"it's 123.45.6789 ok", {"123.45.6789"}},
        {"123 - 45 - 6789", {"123 - 45 - 6789"}},
        {"123-45.6789", {}},  // two different separators
        {"order 123-45-6789", {}},
        {"invoice #: 123-45-6789", {}},
        {"order 123-45-6789, that's my ssn", {"123-45-6789"}},
        {"order number for the blue sofa 123-45-6789", {"123-45-6789"}},  // the word is too far back
        {"order\nfrom 123-45-6789", {"123-45-6789"}},                      // and on another line
        {"order 123-45-6789", {"123-45-6789"}, "need your SSN"},
        {"000-12-3456", {}},
        {"666-12-3456", {}},
        {"900-12-3456", {}},
        {"900-70-1234", {"900-70-1234"}},
        {"123-00-6789 and 123-45-0000", {}},
        {"1123-45-6789", {}},
        {"123-45-6789-1", {}},
    });
}

TEST(Ssns, SpacedAndPlainForms)
{
    const std::string far(41, '.');
    expectSsns({
        {"ssn 123456789", {"123456789"}},
        {"123456789", {}},
        {"ssn" + far + "123456789", {}},  // the plain form needs the keyword within 40
        {"ssn" + std::string(40, '.') + "123456789", {"123456789"}},
        {"123456789", {"123456789"}, "what's your social?"},
        {"my social is on file somewhere. " + far + " 123 45 6789", {"123 45 6789"}},
        {"123 45 6789", {}},
        {"tax id 666456789", {}},
        {"ITIN 912-70-1234", {"912-70-1234"}},
    });
}

TEST(Ids, LabelledDocuments)
{
    expectIds({
        {"passport number: 123456789", {"123456789", "123456789"}},  // labelled, and in a passport message
        {"Passport: X1234567", {"X1234567", "X1234567"}},
        {"driver's license: D1234567", {"D1234567"}},
        {"DL# 123-456-789", {"123-456-789"}},
        {"license 12 34", {}},
        {"DL: abc", {}},
        {"license: abc12345", {}},  // three letters in lower case
        {"license: ABC12345", {"ABC12345"}},
        {"license: 1234", {}},
        {"driving licence number on the card: 12345678", {"12345678"}},
        {"driving licence number on the old plastic card: 12345678", {}},  // five filler words
        {"Führerschein Nr. 12345678", {"12345678"}},
        {"my passport expired, new one is AB1234567 and old 987654321", {"AB1234567", "987654321"}},
    });
}

TEST(Ids, NationalNumbers)
{
    const std::string far(200, '.');
    expectIds({
        {"SIN: 046 454 286", {"046 454 286"}},
        {"social 046 454 286", {}},  // a SIN needs SIN, NAS or social insurance
        {"046-454-286", {"046-454-286"}, "what's your social insurance number"},
        {"my tfn is 123 456 782", {"123 456 782"}},
        {"tfn 123 456 789", {}},
        {"Aadhaar " + far + " 2341 2341 2346", {"2341 2341 2346"}},
        {"Aadhaar 2341 2341 2347", {}},
        {"aadhaar 1341 2341 2346", {}},  // never starts with 0 or 1
        {"2341-2341-2346", {"2341-2341-2346"}, "send your aadhar"},
        {"PAN: ABCPE1234F", {"ABCPE1234F"}},
        {"pan: abcpe1234f", {}},
        {"CPF 111.444.777-35", {"111.444.777-35"}},
        {"111.444.777-35", {"111.444.777-35"}},
        {"111.444.777-36", {}},
        {"11144477735", {}},
        {"cpf 11144477735", {"11144477735"}},
        {"2 55 08 14 168 025 38", {"2 55 08 14 168 025 38"}},
        {"1 85 05 2A 006 048 71", {"1 85 05 2A 006 048 71"}},
        {"DNI 12345678Z", {"12345678Z"}},
        {"DNI 12345678-A", {}},
        {"NIE: X1234567L", {"X1234567L"}},
        {"nie " + std::string(31, '.') + "12345678Z", {}},
        {"CF RSSMRA85T10A562S", {"RSSMRA85T10A562S"}},
        {"CF RSSMRA85T10A562T", {}},
        {"my NI is AB 12 34 56 C", {"AB 12 34 56 C"}},
        {"NI GB123456A", {}},
        {"AB123456C", {}, "nothing"},
        {"NHS number 943 476 5919", {"943 476 5919"}},
        {"NHS number 943 476 5918", {}},
        {"medicare 1EG4-TE5-MK73", {"1EG4-TE5-MK73"}},
        {"1EG4TE5MK73", {"1EG4TE5MK73"}, "your Medicare number?"},
        {"member ID: ABC1234567", {"ABC1234567"}},
        {"policy number is 12-3456-78", {"12-3456-78"}},
        {"member ID: ABC123", {}},
    });
}

TEST(Ids, RangesInTextWithEmojiAndFullWidthDigits)
{
    // "🪪 SIN ０４６ ４５４ ２８６": the emoji is two units, each full-width digit one.
    const std::u16string text = u"\U0001FAAA SIN \uFF10\uFF14\uFF16 \uFF14\uFF15\uFF14 \uFF12\uFF18\uFF16";
    EXPECT_EQ(SecretDetector::ranges(text, {SecretCategory::idNumber}), (std::vector<IntRange>{{7, 18}}));
}

TEST(Ssns, SplitOverMessages)
{
    const std::vector<MessageRecord> records{
        message("a", "ssn 123-45", 0),
        message("b", "-6789", 10),
    };
    EXPECT_EQ(SecretDetector::detect(records, {SecretCategory::ssn}),
              (std::vector<DetectedSecret>{{"a", {4, 10}, SecretCategory::ssn}, {"b", {0, 5}, SecretCategory::ssn}}));
}

}  // namespace
}  // namespace ostrel
