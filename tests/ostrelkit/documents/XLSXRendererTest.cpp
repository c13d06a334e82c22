// The Excel parts: the sheet and shared strings of an empty table and of rows that share
// strings, column letters, and the limits of rows and of a cell's length.

#include "ostrelkit/documents/XLSXRenderer.h"
#include "support/StoredZip.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ostrel;
using test::storedPart;
using test::storedParts;

namespace {

// Renders table rows to a workbook and reads single parts back out of the archive to compare their
// XML. Cells hold no text themselves but an index into the shared strings, so the sheet and the
// strings part must agree; the helpers cell and si build the two sides. Column names, the cutting
// of long text and the row limit are also tested directly, through the functions that compute
// them.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The type "s" says that the value is a position in the shared strings, counted from 0. Header
// cells also carry style 1.
std::string cell(const std::string& ref, int index, bool inHeader = false)
{
    return "<c r=\"" + ref + "\"" + (inHeader ? " s=\"1\"" : "") + " t=\"s\"><v>" + std::to_string(index) + "</v></c>";
}

std::string si(const std::string& text) { return "<si><t xml:space=\"preserve\">" + text + "</t></si>"; }

// The indexes 0 to 5 follow the order of headerStrings below, so a change to one needs the same
// change in the other.
const std::string headerRow = "<row r=\"1\">" + cell("A1", 0, true) + cell("B1", 1, true) + cell("C1", 2, true) +
                              cell("D1", 3, true) + cell("E1", 4, true) + cell("F1", 5, true) + "</row>";
const std::string headerStrings =
    si("Date") + si("Time") + si("Speaker") + si("Message") + si("Reactions") + si("Has Attachment");

// The header and the frozen first row are the same for each sheet, so the tests pass in the rows
// alone.
std::string sheet(const std::string& rows)
{
    return declaration + "<worksheet xmlns=\"" + main +
           "\"><sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
           "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews><sheetData>" +
           rows + "</sheetData></worksheet>";
}

TEST(XLSXRenderer, NoRowsIsTheHeaderAndSixStrings)
{
    const auto file = XLSXRenderer::render({});
    ASSERT_TRUE(file.ok()) << file.reason();
    std::vector<std::string> names;
    for (const auto& [name, data] : storedParts(file.bytes()))
        names.push_back(name);
    // The list is compared in archive order, so moving a part fails here even if its content is
    // unchanged.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                               "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/sharedStrings.xml",
                                               "xl/worksheets/sheet1.xml"}));
    EXPECT_EQ(storedPart(file.bytes(), "xl/worksheets/sheet1.xml"), sheet(headerRow));
    EXPECT_EQ(storedPart(file.bytes(), "xl/sharedStrings.xml"),
              declaration + "<sst xmlns=\"" + main + "\" count=\"6\" uniqueCount=\"6\">" + headerStrings + "</sst>");
    EXPECT_EQ(XLSXRenderer::render({}).bytes(), file.bytes());
}

TEST(XLSXRenderer, RowsShareStringsInOrderOfFirstAppearance)
{
    const std::vector<TabularExport::Row> rows{
        {"2024-03-05", "09:07", "Dana", "two\nlines\x01", "", false},
        {"2024-03-05", "09:08", "Dana", "a<b", "[Me: \U0001F44D]", true},
    };
    const auto file = XLSXRenderer::render(rows);
    ASSERT_TRUE(file.ok());
    // The header uses 0 to 5, so new strings start at 6. The empty reactions and the missing
    // attachment are both the empty string and share index 10.
    const std::string row2 = "<row r=\"2\">" + cell("A2", 6) + cell("B2", 7) + cell("C2", 8) + cell("D2", 9) +
                             cell("E2", 10) + cell("F2", 10) + "</row>";
    // The date and the speaker reuse 6 and 8 from the row above. New strings go on from 11 in cell
    // order, ending with "Yes" for the attachment at 14.
    const std::string row3 = "<row r=\"3\">" + cell("A3", 6) + cell("B3", 11) + cell("C3", 8) + cell("D3", 12) +
                             cell("E3", 13) + cell("F3", 14) + "</row>";
    EXPECT_EQ(storedPart(file.bytes(), "xl/worksheets/sheet1.xml"), sheet(headerRow + row2 + row3));
    // The control character is gone from the message while its line break stays, and the empty
    // string is a self-closing element.
    EXPECT_EQ(storedPart(file.bytes(), "xl/sharedStrings.xml"),
              declaration + "<sst xmlns=\"" + main + "\" count=\"15\" uniqueCount=\"15\">" + headerStrings +
                  si("2024-03-05") + si("09:07") + si("Dana") + si("two\nlines") +
                  "<si><t xml:space=\"preserve\"/></si>" + si("09:08") + si("a&lt;b") + si("[Me: \U0001F44D]") +
                  si("Yes") + "</sst>");
}

TEST(XLSXRenderer, ColumnNames)
{
    // The letters have no zero, so this is not plain base 26: Z at 25 is followed by AA, and after
    // 26 + 26 * 26 = 702 names of one or two letters, index 702 is AAA. XFD is the last column
    // Excel has.
    const std::vector<std::pair<size_t, std::string>> cases{
        {0, "A"}, {1, "B"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {701, "ZZ"}, {702, "AAA"}, {16'383, "XFD"}};
    for (const auto& [index, name] : cases)
        EXPECT_EQ(XLSXRenderer::columnName(index), name) << index;
}

TEST(XLSXRenderer, LongCellsAreCutAtACharacterWithAnEllipsis)
{
    const std::string ellipsis = "\u2026";
    const std::string smile = "\U0001F600";       // two UTF-16 units
    // Two joiners of one unit link three emoji of two units: 2 + 1 + 2 + 1 + 2 = 8.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one character of 8 units
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    // The limit is 32,767 UTF-16 units, and longer text keeps at most 32,766 to leave one for the
    // ellipsis. After 32,765 letters the smile would end at 32,767, so it is dropped whole, and
    // the joined family likewise goes as one character instead of losing a member. Forbidden
    // controls are removed before measuring: 20,000 letters and 20,000 controls count as 20,000,
    // so nothing is cut.
    const std::vector<Case> cases{
        {"exactly the limit", std::string(32'767, 'a'), std::string(32'767, 'a')},
        {"one over", std::string(32'768, 'a'), std::string(32'766, 'a') + ellipsis},
        {"a surrogate pair across the cut", std::string(32'765, 'a') + smile + "b",
         std::string(32'765, 'a') + ellipsis},
        {"a joined emoji across the cut", std::string(32'760, 'a') + family + "bb",
         std::string(32'760, 'a') + ellipsis},
        {"over in bytes, not in units", std::string(20'000, 'a') + std::string(20'000, '\x01'),
         std::string(20'000, 'a')},
        {"short", "short", "short"},
    };
    for (const Case& c : cases) {
        const std::string out = XLSXRenderer::cellText(c.in);
        // Comparing inside EXPECT_TRUE keeps texts of 32,767 characters out of a failure message,
        // which shows the size and the last 12 bytes instead. The condition keeps the start from
        // wrapping below zero for shorter text.
        EXPECT_TRUE(out == c.out) << c.what << ": " << out.size() << " bytes, ending \""
                                  << out.substr(out.size() > 12 ? out.size() - 12 : 0) << "\"";
    }
    // Checks that render itself applies the cut, not just the function called above.
    const std::vector<TabularExport::Row> rows{{"2024-03-05", "09:07", "Dana", std::string(40'000, 'm'), "", false}};
    const std::string strings = storedPart(XLSXRenderer::render(rows).bytes(), "xl/sharedStrings.xml");
    EXPECT_TRUE(test::hasText(strings, si(std::string(32'766, 'm') + ellipsis)));
}

TEST(XLSXRenderer, MoreRowsThanASheetHoldsIsAnError)
{
    // A sheet has 1,048,576 rows and the header takes one, so 1,048,575 rows of data still fit.
    EXPECT_FALSE(XLSXRenderer::rowLimitProblem(1'048'575).has_value());
    const auto problem = XLSXRenderer::rowLimitProblem(1'048'576);
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(test::hasText(*problem, "1,048,575"));
}

}  // namespace
