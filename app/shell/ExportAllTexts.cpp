/*
 * Builds the English wording for an export run from plain counts and from the driver's Confirm and
 * Summary values. Counts, folder names and format names pass through small file-local helpers, and
 * the public functions join the results into titles and sentences. Nothing here keeps state
 * between calls, so the functions can be called in any order. The one shared object is a constant
 * table of formats, handed out by reference.
 */
#include "app/shell/ExportAllTexts.h"

#include "ostrelkit/documents/ExportFormatName.h"
#include "ostrelkit/fit/ScopeText.h"
#include "ostrelkit/platform/PlatformTexts.h"

#include <algorithm>
#include <cmath>

namespace ostrel::ExportAllTexts {

namespace {

std::string grouped(int64_t value)
{
    return ScopeText::groupedNumber(value);
}

// "/home/Exports/" has an empty last component, so its parent "/home/Exports" supplies "Exports".
// The root "/" is its own parent and yields an empty name.
std::string folderName(const std::filesystem::path& folder)
{
    // A path given with a trailing slash still names its last folder.
    std::filesystem::path path = folder;
    if (!path.has_filename() && path.has_parent_path())
        path = path.parent_path();
    return path.filename().string();
}

std::string upper(std::string_view text)
{
    // Only ASCII a to z change, whatever the locale; digits and the bytes of multi-byte characters
    // pass through as they are.
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return result;
}

// A new format needs the array size raised here and in the declaration of formats(). A size larger
// than the list would still compile and leave a blank row at the end.
constexpr std::array<FormatRowInfo, 6> rows{{
    {ExportFormat::txt, "doc.plaintext", menuName(ExportFormat::txt), true},
    {ExportFormat::pdf, "doc", menuName(ExportFormat::pdf), false},
    {ExportFormat::csv, "tablecells", menuName(ExportFormat::csv), false},
    {ExportFormat::xlsx, "tablecells.fill", menuName(ExportFormat::xlsx), false},
    {ExportFormat::docx, "doc.richtext", menuName(ExportFormat::docx), false},
    {ExportFormat::jsonl, "curlybraces", menuName(ExportFormat::jsonl), false},
}};

}  // namespace

const std::array<FormatRowInfo, 6>& formats()
{
    return rows;
}

std::string formatRowSpoken(const FormatRowInfo& row)
{
    return "Export as " + std::string(row.title);
}

std::string_view pickFormatLine(bool scanning)
{
    return scanning ? "Checking your archive for passwords and card numbers\u2026"
                    : "Pick a format. Ostrel writes one file per conversation into a new folder.";
}

std::string confirmTitle(const BulkExportDriver::Confirm& confirm)
{
    return "Export " + grouped(confirm.conversationCount) +
           (confirm.conversationCount == 1 ? " conversation" : " conversations");
}

std::string groupNote(int64_t groupCount)
{
    // The leading space belongs to the note because confirmLine appends it straight after a full
    // stop; an empty note then leaves no stray space.
    if (groupCount < 1)
        return {};
    if (groupCount == 1)
        return " This includes 1 group chat.";
    return " This includes " + std::to_string(groupCount) + " group chats.";
}

std::string confirmLine(const BulkExportDriver::Confirm& confirm)
{
    return "One " + upper(rawValue(confirm.format)) + " file each, into \u201C" + folderName(confirm.folder) +
           "\u201D." + groupNote(confirm.groupCount);
}

std::string flaggedTitle(int64_t secretCount)
{
    if (secretCount == 1)
        return "1 flagged item is not redacted";
    return grouped(secretCount) + " flagged items are not redacted";
}

std::string progressCount(int64_t done, int64_t total)
{
    // With 12 in total, done 0 gives "1 of 12", and done 12 is held at "12 of 12" instead of 13.
    return grouped(std::min(done + 1, total)) + " of " + grouped(total);
}

double progressFraction(int64_t done, int64_t total)
{
    // The casts keep the division from truncating to whole numbers, and an empty run gives 0 / 1 =
    // 0.
    return static_cast<double>(done) / static_cast<double>(std::max<int64_t>(total, 1));
}

std::string percentValue(double fraction)
{
    return std::to_string(static_cast<int64_t>(std::trunc(fraction * 100))) + " percent";
}

int spokenStep(double fraction)
{
    // 37 of 60 is about 0.617, so 61 percent, and 61 - 1 gives step 60. Clamping keeps the result
    // within 0 to 100.
    const int percent = static_cast<int>(std::trunc(std::clamp(fraction, 0.0, 1.0) * 100));
    return percent - percent % 5;
}

std::string_view summaryHeadline(const BulkExportDriver::Summary& summary)
{
    // The order decides: a stopped run says so even if it also had failures, and failures outrank
    // the written count.
    if (summary.stopped)
        return "Export stopped";
    if (!summary.failures.empty())
        return "Export finished with issues";
    if (summary.written != 0)
        return "Export complete";
    return "Nothing to export";
}

std::string summaryLine(const BulkExportDriver::Summary& summary)
{
    std::string line = grouped(summary.written) + (summary.written == 1 ? " file" : " files") + " in \u201C" +
                       folderName(summary.folder) + "\u201D.";
    if (summary.skipped >= 1)
        line += " " + grouped(summary.skipped) +
                (summary.skipped == 1 ? " empty conversation" : " empty conversations") + " skipped.";
    return line;
}

std::string failuresTitle(int64_t count)
{
    // Singular exactly at one, digits grouped, like every other count of the sheet.
    return grouped(count) + (count == 1 ? " file could not be written" : " files could not be written");
}

std::vector<std::string> failureLines(const BulkExportDriver::Summary& summary)
{
    std::vector<std::string> lines;
    lines.reserve(summary.failures.size());
    for (const auto& failure : summary.failures)
        lines.push_back(failure.name + ": " + failure.reason);
    return lines;
}

bool playsDrip(const BulkExportDriver::Summary& summary)
{
    // Skipped empty conversations do not count against a clean run.
    return summary.failures.empty() && summary.written >= 1 && !summary.stopped;
}

bool showsReveal(const BulkExportDriver::Summary& summary)
{
    // A stopped or partly failed run still qualifies, as long as one file was written.
    return summary.written >= 1;
}

std::string revealTitle()
{
    return std::string(platformText("Show in Finder"));
}

}  // namespace ostrel::ExportAllTexts
