/*
 * Builds the whole table in one string: the header and every row go through the same line writer,
 * which guards and quotes field by field, and the finished string is moved into the returned
 * bytes.
 */
#include "ostrelkit/documents/CSVRenderer.h"

#include "ostrelkit/base/WorkStop.h"

#include <array>
#include <string>

namespace ostrel::CSVRenderer {
namespace {

// A spreadsheet reads a cell that starts with one of these as a formula.
bool needsFormulaGuard(std::string_view field)
{
    return !field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@');
}

void appendField(std::string& out, std::string_view field)
{
    const bool guard = needsFormulaGuard(field);
    // A field without a comma, quote or line break is written bare, so "-5" becomes '-5 with only
    // the guard added.
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        if (guard)
            out += '\'';
        out += field;
        return;
    }
    out += '"';
    // The guard goes inside the quotes, so that it is the first character of the cell once the
    // quoting is undone.
    if (guard)
        out += '\'';
    for (const char c : field) {
        // A quote within a quoted field is doubled; a single one would end the field early.
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendLine(std::string& out, const std::array<std::string_view, 6>& fields)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        appendField(out, fields[i]);
    }
    out += "\r\n";
}

}  // namespace

DocumentBytes render(std::span<const TabularExport::Row> rows, bool includeBOM)
{
    // Only a reservation: a low estimate costs a reallocation, not correctness.
    size_t estimate = 64;
    for (const TabularExport::Row& row : rows)
        estimate += row.speaker.size() + row.message.size() + row.reactions.size() + 32;
    std::string out;
    out.reserve(estimate + estimate / 16);
    if (includeBOM)
        out += bom;
    appendLine(out, {"Date", "Time", "Speaker", "Message", "Reactions", "Has Attachment"});
    for (const TabularExport::Row& row : rows) {
        WorkStop::check();
        appendLine(out, {row.date, row.time, row.speaker, row.message, row.reactions,
                         row.hasAttachment ? std::string_view("Yes") : std::string_view()});
    }
    return DocumentBytes::of(std::move(out));
}

}  // namespace ostrel::CSVRenderer
