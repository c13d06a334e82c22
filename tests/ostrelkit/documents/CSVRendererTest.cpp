// The CSV bytes: byte-order mark and header, the formula guard, RFC 4180 quoting and the
// line ends.

#include "ostrelkit/documents/CSVRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ostrel;

namespace {

constexpr const char* header = "Date,Time,Speaker,Message,Reactions,Has Attachment\r\n";

TEST(CSVRenderer, NoRowsIsTheMarkAndTheHeaderLine)
{
    const auto file = CSVRenderer::render({}, true);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.bytes(), std::string("\xEF\xBB\xBF") + header);
    EXPECT_EQ(CSVRenderer::render({}, false).bytes(), header);
}

TEST(CSVRenderer, FieldsAreGuardedAndQuoted)
{
    struct Case {
        std::string message;
        std::string field;
    };
    const std::vector<Case> cases{
        {"=SUM(A1)", "'=SUM(A1)"},
        {"+1 555", "'+1 555"},
        {"-42", "'-42"},
        {"@home", "'@home"},
        {"a=b+c-d@e", "a=b+c-d@e"},
        {"=1,2", "\"'=1,2\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"old\rmac", "\"old\rmac\""},
        {"dos\r\nend", "\"dos\r\nend\""},
        {"", ""},
        {"caf\u00E9 \U0001F600", "caf\u00E9 \U0001F600"},
    };
    for (const Case& c : cases) {
        const std::vector<TabularExport::Row> rows{{"2024-03-05", "09:07", "Dana", c.message, "", false}};
        const auto file = CSVRenderer::render(rows, false);
        EXPECT_EQ(file.bytes(), std::string(header) + "2024-03-05,09:07,Dana," + c.field + ",,\r\n")
            << "message: " << c.message;
    }
}

TEST(CSVRenderer, EveryFieldOfARowInOrder)
{
    const std::vector<TabularExport::Row> rows{
        {"2024-03-05", "09:07", "Me, myself", "hi", "[Them: \u2764\uFE0F]", true},
        {"2024-03-06", "23:59", "-Them", "", "", false},
    };
    EXPECT_EQ(CSVRenderer::render(rows, true).bytes(),
              std::string("\xEF\xBB\xBF") + header +
                  "2024-03-05,09:07,\"Me, myself\",hi,[Them: \u2764\uFE0F],Yes\r\n"
                  "2024-03-06,23:59,'-Them,,,\r\n");
}

}  // namespace
