/*
 * Checks the exact wording and number formatting that ExportAllTexts gives for a bulk export, from
 * the confirmation through progress to the closing summary. Two helpers build Confirm and Summary
 * values by hand, so the text functions run on plain data and no export takes place. The inputs
 * sit where wording changes: zero, one, several, and counts past a thousand. The fixture switches
 * ICU's process-wide default locale, because the expected digit grouping depends on it.
 */
#include "app/shell/ExportAllTexts.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

using namespace ostrel;
using Confirm = BulkExportDriver::Confirm;
using Summary = BulkExportDriver::Summary;

namespace {

// Counts are grouped as US English groups them in every case below.
class ExportAllTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old locale is kept before it is replaced; without the restore in TearDown, later
        // tests in the same process would inherit en_US.
        saved_ = icu::Locale::getDefault();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
    void TearDown() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }

private:
    icu::Locale saved_;
};

Confirm confirm(int64_t conversations, int64_t groups, ExportFormat format = ExportFormat::pdf)
{
    return Confirm{format, "/home/u/Downloads/Ostrel Export 2026-05-04", 0, conversations, groups, false};
}

// Failures are numbered from zero and share one reason. Their number is independent of `written`,
// so a case can combine 1,234 written files with 40 failures.
Summary summary(int64_t written, int64_t skipped, size_t failures, bool stopped)
{
    Summary result{"/home/u/Downloads/Ostrel Export 2026-05-04", written, skipped, {}, stopped};
    for (size_t i = 0; i < failures; ++i)
        result.failures.push_back({"Chat " + std::to_string(i), "Couldn\u2019t read this conversation."});
    return result;
}

}  // namespace

TEST_F(ExportAllTextsTest, ConfirmationTitleAndLine)
{
    EXPECT_EQ(ExportAllTexts::confirmTitle(confirm(1, 0)), "Export 1 conversation");
    EXPECT_EQ(ExportAllTexts::confirmTitle(confirm(1234, 0)), "Export 1,234 conversations");
    EXPECT_EQ(ExportAllTexts::confirmTitle(confirm(0, 0)), "Export 0 conversations");
    struct Case {
        int64_t groups;
        const char* line;
    };
    // The folder appears by its last path component. With no group chats the second sentence is
    // dropped, and at one the noun is singular. The group count is expected as plain digits, 1234,
    // unlike the 1,234 in the title, so grouping it would fail the last row.
    const Case cases[] = {
        {0, "One PDF file each, into \u201COstrel Export 2026-05-04\u201D."},
        {1, "One PDF file each, into \u201COstrel Export 2026-05-04\u201D. This includes 1 group chat."},
        {1234, "One PDF file each, into \u201COstrel Export 2026-05-04\u201D. This includes 1234 group chats."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportAllTexts::confirmLine(confirm(1234, c.groups)), c.line);
    EXPECT_EQ(ExportAllTexts::confirmLine(confirm(2, 0, ExportFormat::jsonl)),
              "One JSONL file each, into \u201COstrel Export 2026-05-04\u201D.");
}

TEST_F(ExportAllTextsTest, FlaggedTitleIsSingularExactlyAtOne)
{
    EXPECT_EQ(ExportAllTexts::flaggedTitle(1), "1 flagged item is not redacted");
    EXPECT_EQ(ExportAllTexts::flaggedTitle(2), "2 flagged items are not redacted");
    EXPECT_EQ(ExportAllTexts::flaggedTitle(1234), "1,234 flagged items are not redacted");
}

TEST_F(ExportAllTextsTest, FormatsInOfferedOrderWithTheTagOnTextOnly)
{
    std::vector<std::string> order;
    for (const auto& row : ExportAllTexts::formats()) {
        order.emplace_back(rawValue(row.format));
        EXPECT_EQ(row.aiOptimized, row.format == ExportFormat::txt);
    }
    // Comparing the whole list makes an added, dropped or moved format fail; the index 3 below
    // relies on this order to reach xlsx.
    EXPECT_EQ(order, (std::vector<std::string>{"txt", "pdf", "csv", "xlsx", "docx", "jsonl"}));
    EXPECT_EQ(ExportAllTexts::formatRowSpoken(ExportAllTexts::formats()[3]), "Export as Excel (.xlsx)");
}

TEST_F(ExportAllTextsTest, ProgressCountAndBar)
{
    struct Case {
        int64_t done, total;
        const char* count;
        double fraction;
    };
    // The count names the item under way, one past those done, and stops at the total: 1023 done
    // reads "1,024 of 1,500", while 5 of 5 stays at 5. The bar uses finished items, 1023/1500 for
    // that same row. A total of zero must give 0.0, not a division by zero.
    const Case cases[] = {
        {0, 5, "1 of 5", 0.0}, {5, 5, "5 of 5", 1.0}, {0, 0, "0 of 0", 0.0}, {1023, 1500, "1,024 of 1,500", 1023.0 / 1500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportAllTexts::progressCount(c.done, c.total), c.count);
        EXPECT_DOUBLE_EQ(ExportAllTexts::progressFraction(c.done, c.total), c.fraction);
    }
    // The percentage is cut down, not rounded, so a nearly full bar is not read as 100 percent.
    EXPECT_EQ(ExportAllTexts::percentValue(0.999), "99 percent");
    EXPECT_EQ(ExportAllTexts::percentValue(0.0), "0 percent");
    EXPECT_EQ(ExportAllTexts::percentValue(1.0), "100 percent");
}

TEST_F(ExportAllTextsTest, SummaryHeadlineLineAndFeedback)
{
    struct Case {
        Summary summary;
        const char* headline;
        const char* line;
        bool drip;
        bool reveal;
    };
    // A stop outranks failures: three files, two failures and `stopped` read "Export stopped".
    // Without a stop, failures change the headline, and zero files with no failures means nothing
    // to export. The drip goes with "Export complete" alone, while the reveal follows files
    // written and so survives failures or a stop. A skipped count of zero drops its sentence.
    const Case cases[] = {
        {summary(12, 3, 0, false), "Export complete",
         "12 files in \u201COstrel Export 2026-05-04\u201D. 3 empty conversations skipped.", true, true},
        {summary(1, 0, 0, false), "Export complete", "1 file in \u201COstrel Export 2026-05-04\u201D.", true, true},
        {summary(1, 1, 0, false), "Export complete",
         "1 file in \u201COstrel Export 2026-05-04\u201D. 1 empty conversation skipped.", true, true},
        {summary(0, 0, 0, false), "Nothing to export", "0 files in \u201COstrel Export 2026-05-04\u201D.", false, false},
        {summary(1234, 0, 40, false), "Export finished with issues",
         "1,234 files in \u201COstrel Export 2026-05-04\u201D.", false, true},
        {summary(3, 0, 2, true), "Export stopped", "3 files in \u201COstrel Export 2026-05-04\u201D.", false, true},
        {summary(3, 0, 0, true), "Export stopped", "3 files in \u201COstrel Export 2026-05-04\u201D.", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportAllTexts::summaryHeadline(c.summary), c.headline) << c.line;
        EXPECT_EQ(ExportAllTexts::summaryLine(c.summary), c.line);
        EXPECT_EQ(ExportAllTexts::playsDrip(c.summary), c.drip) << c.line;
        EXPECT_EQ(ExportAllTexts::showsReveal(c.summary), c.reveal) << c.line;
    }
}

TEST_F(ExportAllTextsTest, FailureBlock)
{
    EXPECT_EQ(ExportAllTexts::failuresTitle(1), "1 file could not be written");
    EXPECT_EQ(ExportAllTexts::failuresTitle(40), "40 files could not be written");
    EXPECT_EQ(ExportAllTexts::failuresTitle(1024), "1,024 files could not be written");
    // Title and reason are joined by a colon, in the order the failures were recorded.
    const auto lines = ExportAllTexts::failureLines(summary(0, 0, 2, false));
    EXPECT_EQ(lines, (std::vector<std::string>{"Chat 0: Couldn\u2019t read this conversation.",
                                               "Chat 1: Couldn\u2019t read this conversation."}));
    EXPECT_EQ(ExportAllTexts::revealTitle(), "Show in Folder");
}

TEST_F(ExportAllTextsTest, FormatScreenLine)
{
    EXPECT_EQ(ExportAllTexts::pickFormatLine(false),
              "Pick a format. Ostrel writes one file per conversation into a new folder.");
    EXPECT_EQ(ExportAllTexts::pickFormatLine(true), "Checking your archive for passwords and card numbers\u2026");
}
