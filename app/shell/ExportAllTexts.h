#pragma once

// What the Export All sheet says in each phase of its driver, and the few decisions behind
// it (the formats offered, the progress count, the bar's spoken value, the summary's title
// and whether the drip plays), as plain functions of the driver's values.

#include "app/documents/BulkExportDriver.h"

#include "ostrelkit/documents/ExportFormat.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::ExportAllTexts {

struct FormatRowInfo {
    ExportFormat format;
    std::string_view symbol;
    std::string_view title;
    bool aiOptimized;  // the text format carries the tag
};
// The formats offered, text first and JSON Lines last.
const std::array<FormatRowInfo, 6>& formats();
// "Export as " and the title.
std::string formatRowSpoken(const FormatRowInfo& row);

// The format screen's heading line, while counting or not.
std::string_view pickFormatLine(bool scanning);

// "Export 1 conversation", "Export 1,234 conversations".
std::string confirmTitle(const BulkExportDriver::Confirm& confirm);
// " This includes 3 group chats." (digits never grouped); empty without group chats.
std::string groupNote(int64_t groupCount);
// "One PDF file each, into “Folder”." and the group note.
std::string confirmLine(const BulkExportDriver::Confirm& confirm);
// "1 flagged item is not redacted", "1,234 flagged items are not redacted".
std::string flaggedTitle(int64_t secretCount);

// "K of N": the conversation being written, counted from 1, never past the total.
std::string progressCount(int64_t done, int64_t total);
// The bar's fraction: done over the total (at least 1).
double progressFraction(int64_t done, int64_t total);
// The bar's spoken value: the fraction in whole percent, truncated ("99 percent").
std::string percentValue(double fraction);
// The step of the run screen readers are told of: the whole percent done, truncated to a
// multiple of 5. A change for every conversation, or for every percent of a run of a few
// seconds, keeps a reader busy past the summary's announcement, which it then drops.
int spokenStep(double fraction);

std::string_view summaryHeadline(const BulkExportDriver::Summary& summary);
// "12 files in “Folder”. 3 empty conversations skipped."
std::string summaryLine(const BulkExportDriver::Summary& summary);
// "1 file could not be written", "1,024 files could not be written".
std::string failuresTitle(int64_t count);
// "name: reason", one per failure, in order.
std::vector<std::string> failureLines(const BulkExportDriver::Summary& summary);
// Only a clean run with files written plays the drip.
bool playsDrip(const BulkExportDriver::Summary& summary);
// "Show in Folder" is offered once a file was written.
bool showsReveal(const BulkExportDriver::Summary& summary);
std::string revealTitle();

}  // namespace ostrel::ExportAllTexts
