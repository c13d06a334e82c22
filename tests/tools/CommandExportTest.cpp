// ostrel-kit export: the files it writes, their names, what it refuses, and the files read
// back by real readers: unzip, Python's zipfile and csv, xmllint, python-docx, openpyxl,
// poppler and qpdf.

#include "support/ExportHome.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using ostrel::test::ExportHome;
using ostrel::test::KitRun;
using ostrel::test::readFile;
using ostrel::test::runProgram;

namespace {

// Debian's interpreter, where the set-up installs python3-docx and python3-openpyxl.
constexpr const char* python = "/usr/bin/python3";

std::string contents(const std::filesystem::path& path)
{
    const auto bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

// The path the command printed, after checking that it succeeded.
std::filesystem::path written(const KitRun& run)
{
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns no value and so cannot
    // stand in a function that returns a path. After a failure the caller goes on with whatever
    // was printed.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string path = run.out;
    // One line break is taken off and no more, so any other output stays in the path and fails the
    // callers' checks.
    if (!path.empty() && path.back() == '\n')
        path.pop_back();
    return path;
}

// The script finds the file as sys.argv[1]. A failed Python assert gives a non-zero exit code, so
// callers check that before they compare the output.
KitRun py(const std::string& script, const std::filesystem::path& file)
{
    return runProgram(python, {"-c", script, file.string()});
}

TEST(KitExport, NamesFilesAsTheSavePanelProposes)
{
    const ExportHome home;
    struct Case {
        const char* conversation;
        const char* format;
        std::vector<std::string> more;
        std::string name;
    };
    // A full history ends in (full history), a range in its two dates. Removing phone numbers or
    // anonymizing also takes the number or the group's name out of the file name.
    const std::vector<Case> cases{
        {ExportHome::dana, "csv", {}, "Conversation with (415) 555-0134 (full history).csv"},
        {ExportHome::dana, "docx", {"--from", "2024-03-01", "--to", "2024-03-02"},
         "Conversation with (415) 555-0134 (Mar 1, 2024 \u2013 Mar 2, 2024).docx"},
        {ExportHome::dana, "xlsx", {"--remove", "phone"}, "Conversation (full history).xlsx"},
        {ExportHome::group, "txt", {}, "Conversation with Hikers & Co (full history).txt"},
        {ExportHome::group, "jsonl", {"--anonymize"}, "Group chat (full history).jsonl"},
    };
    for (const Case& c : cases) {
        const KitRun run = home.exportTo(c.conversation, c.format, c.more);
        EXPECT_EQ(written(run), home.out / c.name) << c.format;
        EXPECT_TRUE(std::filesystem::is_regular_file(home.out / c.name)) << c.name;
    }
    // Only the files themselves: no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.out), {}), 5);
}

// LC_ALL set but empty counts as not set: LANG decides, not the root locale ("2024 M03 1").
TEST(KitExport, AnEmptyLcAllLeavesTheLocaleToLang)
{
    const ExportHome home;
    const char* const savedAll = std::getenv("LC_ALL");
    const char* const savedLang = std::getenv("LANG");
    // Copied before setenv runs, since changing the environment may make the pointers from getenv
    // stale. Afterwards the pointers are only compared with null, not read.
    const std::string all = savedAll != nullptr ? savedAll : "";
    const std::string lang = savedLang != nullptr ? savedLang : "";
    ::setenv("LC_ALL", "", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    const KitRun run = home.exportTo(ExportHome::dana, "docx", {"--from", "2024-03-01", "--to", "2024-03-02"});
    // Put back straight after the run, before the checks, so later tests in this process see the
    // old locale. A variable that was not set is removed again, not left empty.
    savedAll != nullptr ? ::setenv("LC_ALL", all.c_str(), 1) : ::unsetenv("LC_ALL");
    savedLang != nullptr ? ::setenv("LANG", lang.c_str(), 1) : ::unsetenv("LANG");
    EXPECT_EQ(written(run), home.out / "Conversation with (415) 555-0134 (Mar 1, 2024 \u2013 Mar 2, 2024).docx");
}

TEST(KitExport, NeverReplacesAFile)
{
    const ExportHome home;
    const auto first = written(home.exportTo(ExportHome::dana, "csv"));
    // Different contents make the refusal visible: a second export of the same conversation could
    // write the same bytes, and an overwrite would then look like an untouched file.
    ostrel::test::writeFile(first, std::string("mine"));
    const KitRun again = home.exportTo(ExportHome::dana, "csv");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(ostrel::test::hasText(again.err, "already exists"));
    EXPECT_EQ(contents(first), "mine");
    // Still one entry, so the refused export neither saved under a second name nor left a partial
    // file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.out), {}), 1);
}

TEST(KitExport, AnEmptyRangeSavesTablesAndDocumentsButNoTranscript)
{
    const ExportHome home;
    // January 2023 lies before this conversation's first message, dated 2024-03-01, so the range
    // is valid but holds nothing.
    const std::vector<std::string> empty{"--from", "2023-01-01", "--to", "2023-01-31"};
    for (const char* format : {"txt", "jsonl"}) {
        const KitRun run = home.exportTo(ExportHome::dana, format, empty);
        EXPECT_EQ(run.exitCode, 1) << format;
        EXPECT_EQ(run.err, "There is nothing to save in this date range.\n") << format;
    }
    for (const char* format : {"csv", "docx", "xlsx", "pdf"})
        EXPECT_TRUE(std::filesystem::is_regular_file(written(home.exportTo(ExportHome::dana, format, empty))));
    // The byte order mark is a literal of its own because a hex escape takes in as many hex digits
    // as follow: joined to Date, the last escape would swallow the D and the a. After the mark
    // comes only the header row, ended by CRLF.
    EXPECT_EQ(contents(home.out / "Conversation with (415) 555-0134 (Jan 1, 2023 \u2013 Jan 31, 2023).csv"),
              "\xEF\xBB\xBF" "Date,Time,Speaker,Message,Reactions,Has Attachment\r\n");
}

TEST(KitExport, BadUsageIsExitCodeTwo)
{
    const ExportHome home;
    // The rows are, in order: no format, an unknown format, no folder, a start date without an end
    // date, and an empty text to redact.
    const std::vector<std::vector<std::string>> cases{
        {"export", home.db.string(), ExportHome::dana, "--dir", home.out.string()},
        {"export", home.db.string(), ExportHome::dana, "--format", "rtf", "--dir", home.out.string()},
        {"export", home.db.string(), ExportHome::dana, "--format", "csv"},
        {"export", home.db.string(), ExportHome::dana, "--format", "csv", "--dir", home.out.string(), "--from",
         "2024-03-01"},
        {"export", home.db.string(), ExportHome::dana, "--format", "csv", "--dir", home.out.string(), "--redact", ""},
    };
    for (const auto& args : cases)
        EXPECT_EQ(ostrel::test::runKit(args).exitCode, 2) << args[3];
    EXPECT_TRUE(std::filesystem::is_empty(home.out));
}

TEST(KitExport, ZipReadersAcceptThePackages)
{
    const ExportHome home;
    for (const char* format : {"docx", "xlsx"}) {
        const auto file = written(home.exportTo(ExportHome::dana, format));
        const KitRun test = runProgram("/usr/bin/unzip", {"-t", file.string()});
        EXPECT_EQ(test.exitCode, 0) << test.out << test.err;
        // The script fails unless each entry is stored uncompressed and dated 1980-01-01, the
        // earliest date a zip entry can hold. With a fixed date, the time of the export does not
        // show in the entries.
        const KitRun listing = py(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for i in z.infolist():
        assert i.compress_type == zipfile.ZIP_STORED, i.filename
        assert i.date_time == (1980, 1, 1, 0, 0, 0), i.date_time
        print(i.filename)
)",
                                  file);
        EXPECT_EQ(listing.exitCode, 0) << listing.err;
        // The order counts as well as the names: infolist gives the entries as the archive's
        // directory lists them, and [Content_Types].xml must come first.
        const std::string expected =
            std::string(format) == "docx"
                ? "[Content_Types].xml\n_rels/.rels\nword/document.xml\nword/_rels/document.xml.rels\nword/styles.xml\n"
                : "[Content_Types].xml\n_rels/.rels\nxl/workbook.xml\nxl/_rels/workbook.xml.rels\nxl/styles.xml\n"
                  "xl/sharedStrings.xml\nxl/worksheets/sheet1.xml\n";
        EXPECT_EQ(listing.out, expected);

        // Every part is well-formed XML.
        const ostrel::test::TempDir parts;
        const KitRun unpacked = runProgram("/usr/bin/unzip", {"-q", file.string(), "-d", parts.path().string()});
        // Fatal, because after a failed unpacking the loop could find no files and pass without
        // checking anything.
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(parts.path())) {
            if (!entry.is_regular_file())
                continue;
            const KitRun lint = runProgram("/usr/bin/xmllint", {"--noout", entry.path().string()});
            EXPECT_EQ(lint.exitCode, 0) << entry.path() << ": " << lint.err;
        }
    }
}

TEST(KitExport, PythonDocxReadsStylesPageAndText)
{
    const ExportHome home;
    const auto file = written(home.exportTo(ExportHome::dana, "docx"));
    // There are 1440 twips to the inch: 12240 by 15840 is 8.5 by 11 inches, with margins of one
    // inch and the header half an inch from the edge. None means the style itself does not set the
    // value.
    const KitRun run = py(R"(
import sys, docx
d = docx.Document(sys.argv[1])
s = d.sections[0]
print(s.page_width.twips, s.page_height.twips, s.top_margin.twips, s.left_margin.twips, s.header_distance.twips)
for name in ("Title", "Subtitle", "heading 1", "Meta"):
    st = d.styles[name]
    print(name, st.base_style.name, st.font.bold, st.font.size.pt, st.font.color.rgb)
for p in d.paragraphs:
    print(p.style.name + ": " + repr(p.text))
)",
                          file);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The style rows echo the script's spelling, heading 1, the paragraph rows the name
    // python-docx reports, Heading 1. XML cannot hold U+FFFE, which the CSV keeps, so only the two
    // spaces around it remain.
    EXPECT_EQ(run.out,
              "12240 15840 1440 1440 720\n"
              "Title Normal True 22.0 None\n"
              "Subtitle Normal None 11.0 595959\n"
              "heading 1 Normal True 14.0 None\n"
              "Meta Normal True 9.0 595959\n"
              "Title: '(415) 555-0134'\n"
              "Subtitle: '2024-03-01 \u2013 2024-03-03  \u00B7  5 messages'\n"
              "Heading 1: 'Friday, March 1, 2024'\n"
              "Meta: 'Them \u00B7 09:05'\n"
              "Normal: 'Hi, \"you\" <there> & all'\n"
              "Meta: 'Me \u00B7 09:06'\n"
              "Normal: '=1+1'\n"
              "Heading 1: 'Saturday, March 2, 2024'\n"
              "Meta: 'Them \u00B7 23:59'\n"
              "Normal: 'two\\nlines\\nand \U0001F600 caf\u00E9'\n"
              "Meta: '[Me: \u2764\uFE0F]'\n"
              "Meta: 'Me \u00B7 23:59'\n"
              "Normal: 'bell and  gone'\n"
              "Heading 1: 'Sunday, March 3, 2024'\n"
              "Meta: 'Them \u00B7 08:30'\n"
              "Normal: '[photo]'\n");
}

TEST(KitExport, OpenpyxlReadsTheSheet)
{
    const ExportHome home;
    const auto file = written(home.exportTo(ExportHome::dana, "xlsx"));
    const KitRun run = py(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames, wb.active.freeze_panes)
ws = wb["Messages"]
print([c.font.b for c in ws[1]], [c.font.b for c in ws[2]])
for row in ws.iter_rows(values_only=True):
    print(repr(row))
)",
                          file);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The formula-like =1+1 comes back as text without the apostrophe the CSV puts before it.
    // Cells without a value read as empty strings, not None, so they are present in the sheet.
    EXPECT_EQ(run.out,
              "['Messages'] A2\n"
              "[True, True, True, True, True, True] [False, False, False, False, False, False]\n"
              "('Date', 'Time', 'Speaker', 'Message', 'Reactions', 'Has Attachment')\n"
              "('2024-03-01', '09:05', 'Them', 'Hi, \"you\" <there> & all', '', '')\n"
              "('2024-03-01', '09:06', 'Me', '=1+1', '', '')\n"
              "('2024-03-02', '23:59', 'Them', 'two\\nlines\\nand \U0001F600 caf\u00E9', '[Me: \u2764\uFE0F]', '')\n"
              "('2024-03-02', '23:59', 'Me', 'bell and  gone', '', '')\n"
              "('2024-03-03', '08:30', 'Them', '[photo]', '', 'Yes')\n");
}

TEST(KitExport, PopplerReadsThePdf)
{
    const ExportHome home;
    const auto file = written(home.exportTo(ExportHome::dana, "pdf"));
    EXPECT_EQ(file.filename(), "Conversation with (415) 555-0134 (full history).pdf");
    const KitRun info = runProgram("/usr/bin/pdfinfo", {file.string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(ostrel::test::hasText(info.out, "Pages:           1\n"));
    EXPECT_TRUE(ostrel::test::hasText(info.out, "Page size:       612 x 792 pts (letter)\n"));
    // qpdf ends with a code other than 0 for warnings too, so this asks for a file without either
    // errors or warnings.
    const KitRun check = runProgram("/usr/bin/qpdf", {"--check", file.string()});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    const KitRun text = runProgram("/usr/bin/pdftotext", {file.string(), "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    size_t at = 0;
    // Each text must be found at or after the one before it, which checks the reading order too:
    // Friday, March 1, 2024 is looked for from 5 messages onwards.
    for (const char* expected :
         {"(415) 555-0134", "March 1, 2024 to March 3, 2024", "5 messages", "Friday, March 1, 2024",
          "Them \u00B7 09:05", "Hi, \"you\" <there> & all", "Saturday, March 2, 2024", "two\nlines\nand",
          "bell and gone", "Sunday, March 3, 2024", "[photo]", "Page 1 of 1"}) {
        const size_t found = text.out.find(expected, at);
        ASSERT_NE(found, std::string::npos) << "\"" << expected << "\" missing in:\n" << text.out;
        at = found;
    }
    // The emoji (the face in the body, the heart of the reaction) are colour pictures, which the
    // text layer does not hold; the words beside a picture may come out as a block of their own.
    EXPECT_TRUE(ostrel::test::hasText(text.out, "caf\u00E9")) << text.out;
    EXPECT_TRUE(ostrel::test::hasText(text.out, "[Me:")) << text.out;
}

TEST(KitExport, PythonCsvReadsEveryFieldBack)
{
    const ExportHome home;
    const auto file = written(home.exportTo(ExportHome::dana, "csv"));
    // utf-8-sig takes off the byte order mark, which would otherwise stick to the first header
    // name. The empty newline leaves line breaks to the csv module, so those inside a message
    // arrive unchanged.
    const KitRun run = py(R"(
import sys, csv
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    for row in csv.reader(f):
        print(repr(row))
)",
                          file);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The message =1+1 has an apostrophe in front, which keeps a spreadsheet from reading it as a
    // formula. U+FFFE is kept here, unlike in the docx and xlsx files, and repr prints it as an
    // escape.
    EXPECT_EQ(run.out,
              "['Date', 'Time', 'Speaker', 'Message', 'Reactions', 'Has Attachment']\n"
              "['2024-03-01', '09:05', 'Them', 'Hi, \"you\" <there> & all', '', '']\n"
              "['2024-03-01', '09:06', 'Me', \"'=1+1\", '', '']\n"
              "['2024-03-02', '23:59', 'Them', 'two\\nlines\\nand \U0001F600 caf\u00E9', '[Me: \u2764\uFE0F]', '']\n"
              "['2024-03-02', '23:59', 'Me', 'bell and \\ufffe gone', '', '']\n"
              "['2024-03-03', '08:30', 'Them', '[photo]', '', 'Yes']\n");
}

}  // namespace
