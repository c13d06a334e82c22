/*
 * Feeds hand-built byte blobs to `TypedStreamDecoder::decode` and checks the value accessors of
 * `Archivable` on values built directly. Small helpers join a header, type strings and payload
 * bytes with `+`, so each blob is written in stream order. Results are compared whole with values
 * from `Archivable::data` or `Archivable::object`, and failures by the text or kind of
 * `TypedStreamDecoderError`. The tests share no state, so their order does not matter.
 */
#include "typedstream/TypedStreamDecoder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

using namespace ostrel::typedstream;

namespace {

using Bytes = std::vector<uint8_t>;

// Sixteen bytes: 0x04, the length 0x0B of the signature, its 11 letters, then 0x81 with the
// little-endian 16-bit number 0xE8 0x03, which is 1000. A type string placed right after it
// therefore starts at offset 16.
Bytes header()
{
    Bytes bytes{0x04, 0x0B};
    for (const char c : std::string("streamtyped"))
        bytes.push_back(static_cast<uint8_t>(c));
    bytes.insert(bytes.end(), {0x81, 0xE8, 0x03});
    return bytes;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A new type string: START, its length, its bytes.
Bytes typeString(const std::string& types)
{
    // The length is a single byte, so `types` must stay below 256 characters; the longest used
    // here has 200.
    return Bytes{0x84, static_cast<uint8_t>(types.size())} + text(types);
}

// Turns the outcome into text, so a blob that unexpectedly decodes shows up as "(decoded)" in the
// comparison. Other exception types are not caught and fail the test.
std::string failure(const Bytes& blob)
{
    try {
        TypedStreamDecoder::decode(blob);
    } catch (const TypedStreamDecoderError& error) {
        return error.what();
    }
    return "(decoded)";
}

}  // namespace

TEST(TypedStreamDecoder, HeaderOnlyDecodesToNothing)
{
    EXPECT_TRUE(TypedStreamDecoder::decode(header()).empty());
}

// The out-of-range texts print hexadecimal numbers. The lone 0x93 is the last of 20 bytes, so
// reading on asks for index 20, printed as 14. In the long-string case the text starts at 22 and
// claims 0x0100 = 256 bytes, so it would end at 278, printed as 116, in a blob of 23, printed as
// 17.
TEST(TypedStreamDecoder, FailuresSayWhatWentWrong)
{
    Bytes badVersion = header();
    badVersion[14] = 0xE7;  // system version 999
    const struct {
        const char* name;
        Bytes blob;
        std::string text;
    } cases[] = {
        {"empty", {}, "Index 0 is outside of range 0!"},
        {"cut inside the signature", {0x04, 0x0B, 0x73, 0x74}, "Index d is outside of range 4!"},
        {"system version 999", badVersion, "Invalid typedstream header!"},
        {"pointer byte 0x85", header() + Bytes{0x85, 0x00}, "Failed to parse pointer: 85"},
        {"array of zero", header() + typeString("[0c]"), "Failed to parse array data"},
        {"lone bracket", header() + typeString("["), "Failed to parse array data"},
        {"not UTF-8", header() + typeString("+") + Bytes{0x02, 0xC3, 0x28},
         "Failed to parse string: The operation couldn\u2019t be completed. (Invalid UTF-8 error 0.)"},
        {"lone 0x93 at the end", header() + typeString("i") + Bytes{0x93}, "Index 14 is outside of range 14!"},
        {"string longer than the blob", header() + typeString("+") + Bytes{0x81, 0x00, 0x01, 0x41},
         "Index 116 is outside of range 17!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.blob), c.text) << c.name;
}

TEST(TypedStreamDecoder, ErrorCarriesItsPayload)
{
    try {
        TypedStreamDecoder::decode(Bytes{0x04, 0x0B, 0x73, 0x74});
        FAIL() << "decoded";
    } catch (const TypedStreamDecoderError& error) {
        EXPECT_EQ(error.kind(), TypedStreamDecoderError::Kind::outOfBounds);
        // 2 + 11: the reported index is the end of the whole signature, not the first absent byte,
        // which would be 4.
        EXPECT_EQ(error.index(), 13);
        EXPECT_EQ(error.length(), 4);
    }
}

TEST(TypedStreamDecoder, ReadsEveryPrimitive)
{
    const double oneAndHalf = 1.5;
    Bytes doubleBits(8);
    // Copies the host's own bytes of 1.5; the float rows spell out little-endian bytes, so the two
    // agree on a little-endian host.
    std::memcpy(doubleBits.data(), &oneAndHalf, 8);
    Bytes sixteen;
    for (uint8_t i = 0; i < 16; ++i)
        sixteen.push_back(i);

    // For `i`, 0x81 announces 16 bits and 0x82 32 bits, low byte first; a plain byte is signed, so
    // 0x92 is 146 - 256 = -110. In the 0x93 rows the next byte decides: before 0x86 it is the
    // value, before 0x05 it is skipped. `f` and `d` take raw bytes after 0x83 but also accept
    // integers, as 0x81 0xFF 0xFF gives -1.0.
    const struct {
        const char* types;
        Bytes bytes;
        Object expected;
    } cases[] = {
        {"i", {0x81, 0xFE, 0xFF}, Object{int64_t{-2}}},
        {"i", {0x82, 0xFF, 0xFF, 0xFF, 0xFF}, Object{int64_t{-1}}},
        {"i", {0x92, 0x86}, Object{int64_t{-110}}},  // 0x92 is below 0x93: a plain byte
        {"i", {0x93, 0x86}, Object{int64_t{-109}}},
        {"i", {0x93, 0x05}, Object{int64_t{5}}},  // 0x93 skipped
        {"i", {0x9D, 0xA1, 0x07}, Object{int64_t{7}}},  // a run of such bytes skipped
        {"q", {0x83}, Object{int64_t{-125}}},
        {"I", {0x81, 0xE8, 0x03}, Object{uint64_t{1000}}},
        {"I", {0x82, 0x00, 0x00, 0x01, 0x00}, Object{uint64_t{65536}}},
        {"S", {0x83}, Object{uint64_t{131}}},
        {"f", {0x83, 0x00, 0x00, 0x80, 0x3F}, Object{1.0f}},
        {"f", {0x05, 0x07}, Object{7.0f}},  // the 05 is skipped
        {"f", {0x81, 0x02, 0x00}, Object{2.0f}},
        {"d", Bytes{0x83} + doubleBits, Object{1.5}},
        {"d", {0x81, 0xFF, 0xFF}, Object{-1.0}},
        {"[16c]", sixteen, Object{sixteen}},
        {"v", {}, Object{TypeCode{0x76}}},
        {"+", {0x02, 0x48, 0x69}, Object{std::string("Hi")}},
    };
    for (const auto& c : cases) {
        const auto values = TypedStreamDecoder::decode(header() + typeString(c.types) + c.bytes);
        ASSERT_EQ(values.size(), 1u) << c.types;
        EXPECT_EQ(values[0], Archivable::data({c.expected})) << c.types;
    }
}

TEST(TypedStreamDecoder, OneTypeStringReadsAllItsValuesInOrder)
{
    const auto values = TypedStreamDecoder::decode(header() + typeString("iI") + Bytes{0x03, 0x0A} +
                                                   Bytes{0x92, 0x04, 0x05});  // 0x92: the same type again
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], Archivable::data({Object{int64_t{3}}, Object{uint64_t{10}}}));
    EXPECT_EQ(values[1], Archivable::data({Object{int64_t{4}}, Object{uint64_t{5}}}));
}

// An object whose class chain comes first and whose fields arrive with later groups.
TEST(TypedStreamDecoder, FillsTheSlotOfAnObjectWhenItsFieldsArrive)
{
    // Objects and classes take numbers from one table: the first object is 0, its two classes 1
    // and 2, the NSString object 3. So 0x94 (0x94 - 0x92 = 2) names NSObject as the parent of
    // NSString. The later "+" group supplies "Hi" and 0x86 closes the object.
    const Bytes blob = header() + typeString("@") + Bytes{0x84, 0x84, 0x84, 0x12} + text("NSAttributedString") +
                       Bytes{0x00, 0x84, 0x84, 0x08} + text("NSObject") + Bytes{0x00, 0x85} +  // chain, no result
                       Bytes{0x92, 0x84, 0x84, 0x84, 0x08} + text("NSString") + Bytes{0x01, 0x94} +
                       typeString("+") + Bytes{0x02, 0x48, 0x69, 0x86};
    const auto values = TypedStreamDecoder::decode(blob);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], Archivable::object(Class{"NSString", 1}, {Object{std::string("Hi")}}));
}

TEST(TypedStreamDecoder, AReferenceToAFinishedObjectStandsForIt)
{
    // The NSString object of the previous test, then the object type with a pointer to
    // its object-table slot (3).
    const Bytes blob = header() + typeString("@") + Bytes{0x84, 0x84, 0x84, 0x12} + text("NSAttributedString") +
                       Bytes{0x00, 0x84, 0x84, 0x08} + text("NSObject") + Bytes{0x00, 0x85} +
                       Bytes{0x92, 0x84, 0x84, 0x84, 0x08} + text("NSString") + Bytes{0x01, 0x94} + typeString("+") +
                       Bytes{0x02, 0x48, 0x69, 0x86} + Bytes{0x92, 0x95};
    const auto values = TypedStreamDecoder::decode(blob);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1], values[0]);
}

TEST(TypedStreamDecoder, ReferencesPastTheTablesReadAsNothing)
{
    // 0xA0 asks for type 14 (0xA0 - 0x92) while no type string has been read; below, 0xF0 asks for
    // object 94 of an empty table. Neither may throw.
    EXPECT_TRUE(TypedStreamDecoder::decode(header() + Bytes{0xA0, 0x01, 0x86}).empty());
    // An object pointer past the object table: the slot stays a placeholder, no result.
    EXPECT_TRUE(TypedStreamDecoder::decode(header() + typeString("@") + Bytes{0xF0, 0x86}).empty());
}

TEST(TypedStreamDecoder, HostileNestingFailsInsteadOfExhaustingTheStack)
{
    // Type 0 is "*" (embedded data); every "00 92" re-enters it one level deeper.
    Bytes blob = header() + typeString("*");
    // The pairs ask for 5000 levels from about 10 KB of input, and the expected error is the
    // complexity limit, not running out of bytes.
    for (int i = 0; i < 5000; ++i)
        blob.insert(blob.end(), {0x00, 0x92});
    try {
        TypedStreamDecoder::decode(blob);
        FAIL() << "decoded";
    } catch (const TypedStreamDecoderError& error) {
        EXPECT_EQ(error.kind(), TypedStreamDecoderError::Kind::tooComplex);
    }
}

TEST(TypedStreamDecoder, ReferencesCannotMultiplyASmallBlobWithoutBound)
{
    // Slot 0 becomes a data entry of 200 values; then 200 object references to it fill
    // slot 200 with 40000 values; 200 references to that would make 8 million.
    Bytes blob = header() + typeString("@") + Bytes{0xF0} + typeString(std::string(200, 'v')) +
                 typeString(std::string(200, '@')) + Bytes(200, 0x92) + Bytes{0x94} + Bytes(200, 0x5A);
    // The blob has only 825 bytes. 0x94 selects type 2, the string of 200 "@"; 0x5A reaches slot
    // 200 because 0x5A - 0x92 wraps around in one byte (90 - 146 + 256).
    try {
        TypedStreamDecoder::decode(blob);
        FAIL() << "decoded";
    } catch (const TypedStreamDecoderError& error) {
        EXPECT_EQ(error.kind(), TypedStreamDecoderError::Kind::tooComplex);
    }
}

TEST(TypedStreamDecoder, EveryTruncationFailsCleanlyOrDecodes)
{
    // The tail after the string object adds integers, a raw float, a double stored as the integer
    // 7 and embedded data holding one `i` of 5, so cuts land among these forms too.
    const Bytes blob = header() + typeString("@") + Bytes{0x84, 0x84, 0x84, 0x12} + text("NSAttributedString") +
                       Bytes{0x00, 0x84, 0x84, 0x08} + text("NSObject") + Bytes{0x00, 0x85} +
                       Bytes{0x92, 0x84, 0x84, 0x84, 0x08} + text("NSString") + Bytes{0x01, 0x94} + typeString("+") +
                       Bytes{0x02, 0x48, 0x69, 0x86} + typeString("iIfd*") +
                       Bytes{0x01, 0x02, 0x83, 0, 0, 0x80, 0x3F, 0x07, 0x84, 0x84, 0x01, 0x69, 0x05, 0x86};
    // Includes the full length, so the uncut blob is tried as well. A prefix may decode or throw
    // `TypedStreamDecoderError`; another exception escapes and fails the test.
    for (size_t length = 0; length <= blob.size(); ++length) {
        const Bytes prefix(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(length));
        try {
            TypedStreamDecoder::decode(prefix);
        } catch (const TypedStreamDecoderError&) {
        }
    }
}

TEST(Archivable, ValueAccessorsApplyTheirTests)
{
    const auto string = [](const char* cls, std::string text) {
        return Archivable::object(Class{cls, 1}, {Object{std::move(text)}});
    };
    EXPECT_EQ(string("NSString", "Hello").stringValue(), "Hello");
    EXPECT_EQ(string("NSMutableString", "caf\u00e9").stringValue(), "caf\u00e9");
    // This and the next two have an accepted class but hold attribute or class names, and the
    // fourth has no letter or digit; none of them counts as text.
    EXPECT_EQ(string("NSString", "__kIMMessagePartAttributeName").stringValue(), std::nullopt);
    EXPECT_EQ(string("NSString", "LinkAttribute").stringValue(), std::nullopt);
    EXPECT_EQ(string("NSString", "NSColor").stringValue(), std::nullopt);
    EXPECT_EQ(string("NSString", " .,!").stringValue(), std::nullopt);
    EXPECT_EQ(string("NSData", "Hello").stringValue(), std::nullopt);

    // Numbers are not converted: an integer gives no double, and a bare data group without the
    // NSNumber class gives no integer.
    const auto number = Archivable::object(Class{"NSNumber", 0}, {Object{int64_t{-4}}});
    EXPECT_EQ(number.integerValue(), -4);
    EXPECT_EQ(number.doubleValue(), std::nullopt);
    EXPECT_EQ(Archivable::object(Class{"NSNumber", 0}, {Object{2.5}}).doubleValue(), 2.5);
    EXPECT_EQ(Archivable::data({Object{int64_t{1}}}).integerValue(), std::nullopt);
}
