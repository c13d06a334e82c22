// The shown title and file names of exports: when the title is hidden, the save panel's
// name, Export All's numbered names, sanitizing, and names that must fit Linux.

#include "ostrelkit/documents/ExportFormat.h"
#include "ostrelkit/documents/ExportNaming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

// Follows a conversation title on its way to a file name: shownTitle replaces it with a neutral
// label when it must be hidden, sanitize makes text usable as a name, and savedFile and bulkFile
// add the dates and the extension. The two differ in form, since savedFile puts "Conversation
// with" before a visible title and bulkFile numbers names that are taken. Dates are written for
// the language and zone set here, which the naming helper puts into each value it makes. The last
// test covers the format values that serve as extensions.
const ExportNaming::DayFormat usEnglish{"en_US", "America/New_York"};
// Both instants are 13:00 in New York, March in standard time and June in daylight time, far
// enough from midnight that the day is the same there as in UTC.
constexpr Date march4{1709575200};   // 2024-03-04 18:00 UTC
constexpr Date june30{1719766800};   // 2024-06-30 17:00 UTC

// The defaults describe a chat with one person and nothing hidden, so a case spells out just what
// differs from that.
ExportNaming naming(std::string title, bool isGroup = false, bool anonymize = false,
                    ScrubberCategorySet scrubbers = {})
{
    return ExportNaming{std::move(title), isGroup, anonymize, scrubbers, usEnglish};
}

const ScrubberCategorySet phone{ScrubberCategory::phone};
const ScrubberCategorySet email{ScrubberCategory::email};

TEST(ExportNaming, ShownTitleHidesNamesNumbersAndAddresses)
{
    struct Case {
        ExportNaming naming;
        std::string shown;
    };
    // The phone scrubber hides a title from seven numeric characters on: "Flat 123456" has six and
    // stays, "Flat 1234567" has seven and goes. Digits of other scripts count, and so do number
    // signs: the Roman twelve, the five digits and the one-half make 1 + 5 + 1 = 7. An address is
    // hidden by the email scrubber and not by the phone one, while anonymizing hides a title
    // without looking at its content. The group flag picks the label.
    const std::vector<Case> cases{
        {naming("+1 (415) 555-0100", false, false, phone), "Conversation"},
        {naming("+1 (415) 555-0100"), "+1 (415) 555-0100"},
        {naming("Flat 123456", false, false, phone), "Flat 123456"},
        {naming("Flat 1234567", false, false, phone), "Conversation"},
        {naming("\u0661\u0662\u0663\u0664\u0665\u0666\u0667", true, false, phone), "Group chat"},
        // A keycap digit is one numeric character, however many scalars it holds.
        {naming("1\uFE0F\u20E3 2\uFE0F\u20E3 3\uFE0F\u20E3 4\uFE0F\u20E3 5\uFE0F\u20E3 6\uFE0F\u20E3", false, false,
                phone),
         "1\uFE0F\u20E3 2\uFE0F\u20E3 3\uFE0F\u20E3 4\uFE0F\u20E3 5\uFE0F\u20E3 6\uFE0F\u20E3"},
        {naming("\u216B Club 12345 \u00BD", true, false, phone), "Group chat"},
        {naming("dana@example.com", false, false, email), "Conversation"},
        {naming("dana@example.com", true, false, email), "Group chat"},
        {naming("dana@example.com", false, false, phone), "dana@example.com"},
        {naming("Dana", false, true), "Conversation"},
        {naming("Book Club", true, true, ScrubberCategorySet()), "Group chat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.naming.shownTitle(), c.shown) << c.naming.title;
}

TEST(ExportNaming, SavedFileNames)
{
    struct Case {
        ExportNaming naming;
        std::optional<DateRange> bounds;
        ExportFormat format;
        std::string name;
    };
    // A hidden title is replaced by its label alone, without "Conversation with" before it.
    // Missing bounds are written as "(full history)". In the last case the outer spaces go, and
    // the slash, colon and question mark become hyphens.
    const std::vector<Case> cases{
        {naming("Book Club", true), DateRange{march4, june30}, ExportFormat::pdf,
         "Conversation with Book Club (Mar 4, 2024 \u2013 Jun 30, 2024).pdf"},
        {naming("Book Club", true, true), std::nullopt, ExportFormat::txt, "Group chat (full history).txt"},
        {naming("+1 (415) 555-0100", false, false, phone), std::nullopt, ExportFormat::csv,
         "Conversation (full history).csv"},
        {naming("+1 (415) 555-0100"), std::nullopt, ExportFormat::docx,
         "Conversation with +1 (415) 555-0100 (full history).docx"},
        {naming("  Who/What: Why?  ", true), std::nullopt, ExportFormat::xlsx,
         "Conversation with Who-What- Why- (full history).xlsx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.naming.savedFile(c.bounds, rawValue(c.format)), c.name);
}

TEST(ExportNaming, BulkFileNamesCountUpPastTakenNames)
{
    std::set<std::string> used;  // lower-cased, as Export All compares names
    // Compares in lower case, so names that differ in capitals alone count as the same, as they
    // would on a file system that ignores case.
    const auto taken = [&](const std::string& name) {
        std::string lower = name;
        // The unsigned parameter matters: std::tolower is undefined for negative values, which a
        // plain char can hold in non-ASCII text.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        return used.contains(lower);
    };
    const auto take = [&](const ExportNaming& n, std::optional<std::pair<Date, Date>> dates) {
        std::string name = n.bulkFile(dates, "txt", taken);
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // The name is recorded after it was chosen, so the next call finds it taken. The calls
        // below therefore depend on their order.
        used.insert(lower);
        return name;
    };
    // The later date first is written the other way round.
    EXPECT_EQ(take(naming("Book Club", true), std::pair{june30, march4}), "Book Club (Mar 4, 2024 to Jun 30, 2024).txt");
    // The title keeps its capitals, but in lower case the name equals the first one, so it gets a
    // number, placed before the extension.
    EXPECT_EQ(take(naming("BOOK CLUB", true), std::pair{march4, june30}),
              "BOOK CLUB (Mar 4, 2024 to Jun 30, 2024) (2).txt");
    // Here both the plain name and the one with (2) are taken, so the count moves on to (3).
    EXPECT_EQ(take(naming("book club", true), std::pair{march4, june30}),
              "book club (Mar 4, 2024 to Jun 30, 2024) (3).txt");
    // The label for a hidden title is shared by different people, so such names collide easily and
    // rely on the numbering.
    EXPECT_EQ(take(naming("Dana", false, true), std::nullopt), "Conversation (full history).txt");
    EXPECT_EQ(take(naming("Dana", false, true), std::nullopt), "Conversation (full history) (2).txt");
}

TEST(ExportNaming, SanitizeMakesAnyTextAFileName)
{
    // Spaces and line breaks at the ends are trimmed first, and text with nothing left becomes
    // "Conversation". Forbidden characters and inner controls turn into one hyphen each. The
    // length 13 is given because the text holds a NUL, which would end a plain literal; U+0085
    // takes two of those bytes but still yields a single hyphen.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"A/B\\C:D*E?F\"G<H>I|J", "A-B-C-D-E-F-G-H-I-J"},
        {"  Dana  ", "Dana"},
        {"   ", "Conversation"},
        {"", "Conversation"},
        {"\n\t\n", "Conversation"},
        {"+1 (415) 555-0100", "+1 (415) 555-0100"},
        // Controls left after trimming would cut or garble a Linux path.
        {std::string(" Na\0me\x1Fx\u0085y\x7F\n", 13), "Na-me-x-y-"},
        {"caf\u00E9 \U0001F600", "caf\u00E9 \U0001F600"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ExportNaming::sanitize(in), out) << in;
}

// A name never hides itself behind a leading dot, and no bidirectional control can make
// its end read as another extension; Export All, the save panel and the drag-out file alike.
TEST(ExportNaming, NamesNeverBeginWithADotAndHoldNoBidirectionalControls)
{
    // Leading dots and spaces go together, so ". . ." leaves nothing and falls back to
    // "Conversation", while dots inside or at the end stay. Bidirectional controls are removed
    // without a hyphen, and a dot behind one is still treated as leading, as in the case that
    // begins with U+200F. Hebrew letters are ordinary text and stay.
    const std::vector<std::pair<std::string, std::string>> cases{
        {".", "Conversation"},
        {"..", "Conversation"},
        {". . .", "Conversation"},
        {".hidden", "hidden"},
        {" . Book Club", "Book Club"},
        {"Mr. Smith.", "Mr. Smith."},
        {"Invoice\u202Efdp.exe", "Invoicefdp.exe"},
        {"\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\u200E\u200F\u061C", "Conversation"},
        {"\u200F.\u2067hidden", "hidden"},
        {"\u05D0\u05D1 Club", "\u05D0\u05D1 Club"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ExportNaming::sanitize(in), out) << in;

    // The callback reports each name as free, so no number is added. The title is a group's, yet
    // the result says "Conversation": that is the fallback for an empty name, not the label for a
    // hidden group title.
    EXPECT_EQ(naming(".", true).bulkFile(std::pair{march4, june30}, "txt", [](const std::string&) { return false; }),
              "Conversation (Mar 4, 2024 to Jun 30, 2024).txt");
    EXPECT_EQ(naming("..", true).bulkFile(std::nullopt, "pdf", [](const std::string&) { return false; }),
              "Conversation (full history).pdf");
    // With the control gone, ".exe" is plain text inside the title, and the extension passed in
    // ends the name.
    EXPECT_EQ(naming("Dana\u202Etxt.exe").savedFile(std::nullopt, "txt"),
              "Conversation with Danatxt.exe (full history).txt");
    EXPECT_EQ(naming("Dana\u202Etxt.exe").bulkFile(std::nullopt, "txt", [](const std::string&) { return false; }),
              "Danatxt.exe (full history).txt");
}

TEST(ExportNaming, LongTitlesAreShortenedSoTheNameFitsLinux)
{
    std::string title;
    // The letter takes two bytes in UTF-8, so the title has 600 bytes, well beyond the 255 that
    // common Linux file systems allow for a name.
    for (int i = 0; i < 300; ++i)
        title += "\u00E9";
    const ExportNaming n = naming(title, true);
    const std::string saved = n.savedFile(DateRange{march4, june30}, "docx");
    EXPECT_LE(saved.size(), ExportNaming::maximumNameBytes);
    EXPECT_TRUE(saved.starts_with("Conversation with \u00E9\u00E9")) << saved;
    // The title alone is shortened: the dates and the extension survive, and the letter before
    // them is whole, so the cut did not split its two bytes.
    EXPECT_TRUE(saved.ends_with("\u00E9 (Mar 4, 2024 \u2013 Jun 30, 2024).docx")) << saved;

    // Reports a name as taken until it contains " (2)", which forces a numbered name. The number
    // needs room within the limit too.
    const std::string second = n.bulkFile(std::nullopt, "xlsx", [](const std::string& name) {
        return name.find(" (2)") == std::string::npos;
    });
    EXPECT_LE(second.size(), ExportNaming::maximumNameBytes);
    EXPECT_TRUE(second.ends_with("\u00E9 (full history) (2).xlsx")) << second;
}

TEST(ExportNaming, ValuesCompareFieldByField)
{
    EXPECT_EQ(naming("Dana"), naming("Dana"));
    EXPECT_NE(naming("Dana"), naming("Dana", false, false, phone));
    ExportNaming otherZone = naming("Dana");
    // Changes nothing but the zone inside the nested day format, which must be enough to make the
    // values unequal.
    otherZone.dayFormat.timeZone = "Europe/Paris";
    EXPECT_NE(naming("Dana"), otherZone);
    EXPECT_EQ((ExportNaming{"Dana"}), (ExportNaming{"Dana"}));
}

TEST(ExportFormat, RawValuesAreTheExtensionsInOrder)
{
    // Collects the values in the order of allExportFormats, so the comparison below fixes that
    // order as well as the spelling.
    std::vector<std::string> raw;
    for (const ExportFormat format : allExportFormats) {
        raw.emplace_back(rawValue(format));
        EXPECT_EQ(exportFormat(rawValue(format)), format);
    }
    EXPECT_EQ(raw, (std::vector<std::string>{"txt", "jsonl", "pdf", "csv", "xlsx", "docx"}));
    // The lookup is exact: capitals or a leading dot give no format.
    EXPECT_FALSE(exportFormat("DOCX").has_value());
    EXPECT_FALSE(exportFormat(".csv").has_value());
}

}  // namespace
