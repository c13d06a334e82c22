// The stored ZIP archive: exact bytes of a one-entry package, fixed dates, empty parts, and
// the refusal of sizes beyond the plain format, checked on sizes alone.

#include "ostrelkit/documents/OOXMLPackage.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using ostrel::OOXMLPackage;

namespace {

// Compares archives byte by byte, written as hexadecimal text by hex so that a mismatch can be
// read. Parts go in through add, and data returns either the finished archive or a reason without
// bytes. The size limits are tested through limitProblem, which takes lengths alone, so cases
// around 4 GiB need no such data in memory.
std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        // A plain char may be negative, and shifting it would then give a negative index into the
        // digits.
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty())
            out += ' ';
        // The upper four bits come first: 0x4B is written as 4, then B.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Suits text without a NUL, since the conversion to a string stops at the first one.
std::string hexOf(const char* text) { return hex(text); }

TEST(OOXMLPackage, OneEntryIsTheDocumentedHundredAndElevenBytes)
{
    OOXMLPackage package;
    package.add("a.txt", "abc");
    const auto archive = package.data();
    ASSERT_TRUE(archive.ok()) << archive.reason();
    const std::string name = hexOf("a.txt");
    // Numbers are stored with the low byte first, so the checksum 0x352441C2 appears as C2 41 24
    // 35. The local part takes 30 + 5 + 3 = 38 bytes, which is the directory's offset (26 00 00
    // 00), and the directory takes 46 + 5 = 51 (33 00 00 00). With the end record of 22 that makes
    // 111.
    const std::string expected =
        // local header: version 20, no flags, stored, 00:00 on 1980-01-01, CRC, sizes 3, name 5
        "50 4B 03 04 14 00 00 00 00 00 00 00 21 00 C2 41 24 35 03 00 00 00 03 00 00 00 05 00 00 00 " + name +
        " 61 62 63 "
        // central header: made by 20, needed 20, …, offset 0
        "50 4B 01 02 14 00 14 00 00 00 00 00 00 00 21 00 C2 41 24 35 03 00 00 00 03 00 00 00 05 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 " +
        name +
        // end record: 1 entry twice, directory of 51 bytes at offset 38
        " 50 4B 05 06 00 00 00 00 01 00 01 00 33 00 00 00 26 00 00 00 00 00";
    EXPECT_EQ(archive.bytes().size(), 111u);
    EXPECT_EQ(hex(archive.bytes()), expected);
    EXPECT_EQ(OOXMLPackage::crc32("abc"), 0x352441C2u);
}

TEST(OOXMLPackage, SamePartsGiveSameBytesAndEmptyPartsStoreZeroes)
{
    const auto make = [] {
        OOXMLPackage package;
        package.add("[Content_Types].xml", "<Types/>");
        package.add("empty.xml", "");
        return package.data();
    };
    const auto first = make();
    const auto second = make();
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.bytes(), second.bytes());
    // The second local header starts after the first header, name and data.
    const std::string& bytes = first.bytes();
    // The first name has 19 bytes and its data 8, so the second header starts at 57.
    const size_t at = 30 + 19 + 8;
    EXPECT_EQ(hex(bytes.substr(at, 30)),
              "50 4B 03 04 14 00 00 00 00 00 00 00 21 00 00 00 00 00 00 00 00 00 00 00 00 00 09 00 00 00");
    // The checksum of no data is 0, which is why the CRC field of the empty part above is zero as
    // well.
    EXPECT_EQ(OOXMLPackage::crc32(""), 0u);
}

TEST(OOXMLPackage, NoEntriesIsJustTheEndRecord)
{
    const auto archive = OOXMLPackage().data();
    ASSERT_TRUE(archive.ok());
    // The signature is followed by 18 zero bytes: no entries, and an empty directory at offset 0.
    EXPECT_EQ(hex(archive.bytes()), "50 4B 05 06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST(OOXMLPackage, SizesBeyondThePlainFormatAreRefusedNotWrapped)
{
    using Size = OOXMLPackage::EntrySize;
    // One more than the largest number a 32-bit field can hold.
    constexpr uint64_t G4 = uint64_t{1} << 32;
    struct Case {
        const char* what;
        std::vector<Size> sizes;
        bool fits;
    };
    // A local entry takes 30 bytes, its name and its data. In the first case they add up to 2^32 -
    // 1, the last offset that fits for the directory; one byte more and the directory would start
    // at 4 GiB. In the fourth case the second header still starts at 2^32 - 1, but its own 40
    // bytes push the directory past the limit.
    const std::vector<Case> cases{
        {"a part just under 4 GiB", {{10, G4 - 1 - 30 - 10}}, true},
        {"a part of 4 GiB", {{10, G4}}, false},
        {"a second header at 4 GiB", {{10, G4 - 30 - 10}, {10, 0}}, false},
        {"a second header just before 4 GiB", {{10, G4 - 31 - 10}, {10, 0}}, false},  // the directory passes it
        {"the directory starting at 4 GiB", {{10, G4 - 30 - 10}}, false},
        {"a name of 65,535 bytes", {{65'535, 0}}, true},
        {"a name of 65,536 bytes", {{65'536, 0}}, false},
    };
    for (const Case& c : cases) {
        const auto problem = OOXMLPackage::limitProblem(c.sizes);
        EXPECT_EQ(!problem.has_value(), c.fits) << c.what << ": " << problem.value_or("fits");
    }
    // The number of entries is a 16-bit field, so 65,535 is the most it can hold.
    EXPECT_FALSE(OOXMLPackage::limitProblem(std::vector<Size>(65'535, Size{5, 3})).has_value());
    const auto tooMany = OOXMLPackage::limitProblem(std::vector<Size>(65'536, Size{5, 3}));
    ASSERT_TRUE(tooMany.has_value());
    EXPECT_TRUE(ostrel::test::hasText(*tooMany, "65,536"));
}

TEST(OOXMLPackage, AnOversizedNameMakesAnErrorNotABrokenArchive)
{
    OOXMLPackage package;
    package.add(std::string(70'000, 'n'), "x");
    const auto archive = package.data();
    EXPECT_FALSE(archive.ok());
    // A failed result carries no bytes, so a caller can't write out half an archive.
    EXPECT_TRUE(archive.bytes().empty());
    EXPECT_TRUE(ostrel::test::hasText(archive.reason(), "65,536 bytes"));
}

}  // namespace
