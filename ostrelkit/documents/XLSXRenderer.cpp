/*
 * Builds the workbook in memory in one pass over the rows: each cell's text goes into a shared
 * string table, and the sheet XML holds only its index. The string part can therefore be written
 * only after the last row. Overlong texts are cut before they enter the table, and escaping
 * happens once, when the table is written out. The other parts are constants whose paths,
 * relationship ids and style numbers refer to one another, so a change in one has to be carried
 * through the rest.
 */
#include "ostrelkit/documents/XLSXRenderer.h"

#include "ostrelkit/base/WorkStop.h"

#include "ostrelkit/base/Text.h"
#include "ostrelkit/documents/OOXMLNamespaces.h"
#include "ostrelkit/documents/OOXMLPackage.h"
#include "ostrelkit/documents/XMLText.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

namespace ostrel::XLSXRenderer {
namespace {

// A macro rather than a constant, so that the compiler can join it with the string literals around
// it.
#define OSTREL_SPREADSHEETML OSTREL_OOXML_SCHEMAS "/spreadsheetml/2006/main"

// Part names start with a slash here, while the same parts are added to the package without one.
// The two relationship parts are covered by the "rels" default and need no override.
constexpr std::string_view contentTypesXML =
    OSTREL_OOXML_DECLARATION
    "<Types xmlns=\"" OSTREL_OOXML_CONTENT_TYPES "\">"
    "<Default Extension=\"rels\" ContentType=\"" OSTREL_OOXML_RELS_CONTENT_TYPE "\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "<Override PartName=\"/xl/sharedStrings.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
    "</Types>";

constexpr std::string_view packageRelationshipsXML =
    OSTREL_OOXML_DECLARATION
    "<Relationships xmlns=\"" OSTREL_OOXML_RELATIONSHIPS "\">"
    "<Relationship Id=\"rId1\" Type=\"" OSTREL_OOXML_OFFICE_RELATIONSHIPS "/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

// The sheet's r:id is looked up in workbookRelationshipsXML, not among the package relationships,
// which have an rId1 of their own.
constexpr std::string_view workbookXML =
    OSTREL_OOXML_DECLARATION
    "<workbook xmlns=\"" OSTREL_SPREADSHEETML "\" xmlns:r=\"" OSTREL_OOXML_OFFICE_RELATIONSHIPS "\">"
    "<sheets><sheet name=\"Messages\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
    "</workbook>";

constexpr std::string_view workbookRelationshipsXML =
    OSTREL_OOXML_DECLARATION
    "<Relationships xmlns=\"" OSTREL_OOXML_RELATIONSHIPS "\">"
    "<Relationship Id=\"rId1\" Type=\"" OSTREL_OOXML_OFFICE_RELATIONSHIPS "/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"" OSTREL_OOXML_OFFICE_RELATIONSHIPS "/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"" OSTREL_OOXML_OFFICE_RELATIONSHIPS "/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "</Relationships>";

// Style 1 is the bold header.
constexpr std::string_view stylesXML =
    OSTREL_OOXML_DECLARATION
    "<styleSheet xmlns=\"" OSTREL_SPREADSHEETML "\">"
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
    "<borders count=\"1\"><border/></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>"
    "</styleSheet>";

// The pane freezes row 1 and starts the scrolling area at A2, the first data row. The sheetData
// element stays open for the rows until sheetEnd closes it.
constexpr std::string_view sheetStart =
    OSTREL_OOXML_DECLARATION
    "<worksheet xmlns=\"" OSTREL_SPREADSHEETML "\">"
    "<sheetViews><sheetView workbookViewId=\"0\">"
    "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
    "</sheetView></sheetViews><sheetData>";

constexpr std::string_view sheetEnd = "</sheetData></worksheet>";

constexpr std::string_view ellipsis = "\u2026";

// The shared-string table: indices in order of first appearance. The map's keys view the
// table's strings, which a deque never moves.
class StringTable {
public:
    // Gives equal texts the same index. The key must view the string stored in the deque, not the
    // argument, because render passes views of buffers that it overwrites on later rows.
    uint32_t intern(std::string_view text)
    {
        if (const auto found = indices_.find(text); found != indices_.end())
            return found->second;
        const auto index = static_cast<uint32_t>(strings_.size());
        strings_.emplace_back(text);
        indices_.emplace(strings_.back(), index);
        return index;
    }
    const std::deque<std::string>& strings() const { return strings_; }

private:
    std::deque<std::string> strings_;
    std::unordered_map<std::string_view, uint32_t> indices_;
};

void appendNumber(std::string& out, uint64_t value)
{
    // The largest 64-bit value, 18446744073709551615, has exactly 20 digits. They come out lowest
    // first and are then written backwards; the do loop lets 0 give one digit.
    std::array<char, 20> digits{};
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        out += digits[--n];
}

// One row: each cell a shared-string reference, with the style only when there is one.
void appendRow(std::string& out, uint64_t number, const std::array<std::string_view, 6>& cells,
               std::optional<int> styleIndex, StringTable& table)
{
    out += "<row r=\"";
    appendNumber(out, number);
    out += "\">";
    for (size_t column = 0; column < cells.size(); ++column) {
        out += "<c r=\"";
        out += static_cast<char>('A' + column);  // six columns: A to F
        appendNumber(out, number);
        out += '"';
        if (styleIndex) {
            out += " s=\"";
            appendNumber(out, static_cast<uint64_t>(*styleIndex));
            out += '"';
        }
        out += " t=\"s\"><v>";
        appendNumber(out, table.intern(cells[column]));
        out += "</v></c>";
    }
    out += "</row>";
}

std::string sharedStringsXML(const std::deque<std::string>& strings)
{
    // The tags around one string take 37 bytes, so 40 covers them; the extra sixteenth leaves room
    // for entities. A low estimate costs only a reallocation.
    size_t estimate = 256;
    for (const std::string& text : strings)
        estimate += text.size() + 40;
    std::string out;
    out.reserve(estimate + estimate / 16);
    out += OSTREL_OOXML_DECLARATION "<sst xmlns=\"" OSTREL_SPREADSHEETML "\" count=\"";
    appendNumber(out, strings.size());
    out += "\" uniqueCount=\"";
    appendNumber(out, strings.size());
    out += "\">";
    for (const std::string& text : strings) {
        out += "<si>";
        const size_t before = out.size();
        out += "<t xml:space=\"preserve\">";
        const size_t contentStart = out.size();
        XMLText::appendEscaped(out, text);
        // Emptiness is judged by what was written, not by the source text: a string holding only
        // U+0001 loses it in escaping and also ends up as the self-closing element.
        if (out.size() == contentStart) {
            out.resize(before);
            out += "<t xml:space=\"preserve\"/>";
        } else {
            out += "</t>";
        }
        out += "</si>";
    }
    out += "</sst>";
    return out;
}

}  // namespace

// Works from the last letter to the first. There is no zero digit, hence the minus one: 702 gives
// "A" and leaves 702 / 26 - 1 = 26, which gives "A" and leaves 0, the final "A" of "AAA".
std::string columnName(size_t index)
{
    std::string name;
    size_t n = index;
    while (true) {
        name.insert(name.begin(), static_cast<char>('A' + n % 26));
        if (n < 26)
            break;
        n = n / 26 - 1;
    }
    return name;
}

std::string cellText(std::string_view text)
{
    // A UTF-16 unit takes at least one byte, so a text this short always fits.
    if (text.size() <= cellLimit)
        return std::string(text);
    // Forbidden characters are dropped before counting, so they use up none of the limit. Bytes
    // overstate the length: 20,000 two-byte letters are 40,000 bytes but 20,000 units, and come
    // back uncut.
    const std::string allowed = XMLText::allowedText(text);
    const U16String units = toUtf16(allowed);
    if (units.size() <= cellLimit)
        return allowed;
    // Whether a boundary stands before a code point depends on that code point and on what
    // comes before, so a prefix that holds the whole code point after the last possible
    // cut gives the boundaries of the whole text up to there. The ellipsis takes one unit.
    const U16View prefix = U16View(units).substr(0, cellLimit + 2);
    // Keeps the last boundary at or below 32,766, leaving one unit for the ellipsis. If a
    // surrogate pair fills units 32,765 and 32,766, the cut falls back to 32,765. When one
    // character spans the whole range, the cut stays 0 and only the ellipsis is left.
    size_t cut = 0;
    for (const size_t boundary : graphemeBoundaries(prefix))
        if (boundary <= cellLimit - 1)
            cut = boundary;
    return toUtf8(prefix.substr(0, cut)) + std::string(ellipsis);
}

std::optional<std::string> rowLimitProblem(size_t rowCount)
{
    // Exactly 1,048,575 data rows pass; with the header they fill the 1,048,576 rows of an Excel
    // sheet.
    if (rowCount > maximumRows)
        return "The sheet would hold more than 1,048,575 messages, more than Excel can open.";
    return std::nullopt;
}

DocumentBytes render(std::span<const TabularExport::Row> rows)
{
    // Checked first, so that too many rows are refused before any XML is built.
    if (auto problem = rowLimitProblem(rows.size()))
        return DocumentBytes::failure(std::move(*problem));

    StringTable table;
    // About 30 bytes a cell and 20 for the row's own tags.
    const size_t estimate = sheetStart.size() + sheetEnd.size() + 512 + rows.size() * (6 * 30 + 20);
    std::string sheet;
    sheet.reserve(estimate);
    sheet += sheetStart;
    // The header is interned first, so its six names take indices 0 to 5. The 1 after the cells is
    // the bold entry of cellXfs in stylesXML.
    appendRow(sheet, 1, {"Date", "Time", "Speaker", "Message", "Reactions", "Has Attachment"}, 1, table);
    uint64_t number = 2;
    // One buffer for each column that may be cut: the views of all three must stay valid together
    // until appendRow returns, so a single buffer would not do.
    std::string speaker;
    std::string message;
    std::string reactions;
    for (const TabularExport::Row& row : rows) {
        WorkStop::check();
        // Returns a view of the row's own text when its bytes are within the limit, so the usual
        // cell is not copied here; only a longer text goes through cellText.
        const auto fitted = [](const std::string& text, std::string& storage) -> std::string_view {
            if (text.size() <= cellLimit)
                return text;
            storage = cellText(text);
            return storage;
        };
        // A row without an attachment gets an empty string, still interned like any other, so
        // every row has six cells.
        appendRow(sheet, number++,
                  {row.date, row.time, fitted(row.speaker, speaker), fitted(row.message, message),
                   fitted(row.reactions, reactions), row.hasAttachment ? std::string_view("Yes") : std::string_view()},
                  std::nullopt, table);
    }
    sheet += sheetEnd;

    OOXMLPackage package;
    package.add("[Content_Types].xml", std::string(contentTypesXML));
    package.add("_rels/.rels", std::string(packageRelationshipsXML));
    package.add("xl/workbook.xml", std::string(workbookXML));
    package.add("xl/_rels/workbook.xml.rels", std::string(workbookRelationshipsXML));
    package.add("xl/styles.xml", std::string(stylesXML));
    package.add("xl/sharedStrings.xml", sharedStringsXML(table.strings()));
    package.add("xl/worksheets/sheet1.xml", std::move(sheet));
    return package.data();
}

}  // namespace ostrel::XLSXRenderer
