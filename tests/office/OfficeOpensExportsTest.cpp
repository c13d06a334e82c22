// LibreOffice opens the exported Word and Excel files: each is converted headless (Word to
// plain text, Excel to CSV) and the converted text holds the messages. Slow, so it runs as
// one test with its own time limit.

#include "support/ExportHome.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using ostrel::test::ExportHome;
using ostrel::test::KitRun;
using ostrel::test::readFile;
using ostrel::test::runProgram;
using ostrel::test::TempDir;

namespace {

std::string converted(const std::filesystem::path& file, const std::string& to, const std::string& extension)
{
    const TempDir work;
    // A profile of its own, so that runs never meet another office process.
    const KitRun run = runProgram(
        "/usr/bin/soffice", {"-env:UserInstallation=file://" + (work / "profile").string(), "--headless", "--norestore",
                             "--convert-to", to, "--outdir", work.path().string(), file.string()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto result = work / (file.stem().string() + "." + extension);
    if (!std::filesystem::exists(result)) {
        ADD_FAILURE() << "no " << result << ": " << run.out << run.err;
        return {};
    }
    const auto bytes = readFile(result);
    return {bytes.begin(), bytes.end()};
}

TEST(OfficeOpensExports, WordAndExcelFiles)
{
    const ExportHome home;
    const KitRun docx = home.exportTo(ExportHome::dana, "docx");
    ASSERT_EQ(docx.exitCode, 0) << docx.err;
    const KitRun xlsx = home.exportTo(ExportHome::dana, "xlsx");
    ASSERT_EQ(xlsx.exitCode, 0) << xlsx.err;
    const auto path = [](const KitRun& run) { return std::filesystem::path(run.out.substr(0, run.out.size() - 1)); };

    const std::string text = converted(path(docx), "txt:Text (encoded):UTF8", "txt");
    EXPECT_TRUE(ostrel::test::hasText(text, "Friday, March 1, 2024"));
    EXPECT_TRUE(ostrel::test::hasText(text, "Hi, \"you\" <there> & all"));
    EXPECT_TRUE(ostrel::test::hasText(text, "caf\u00E9"));

    const std::string table = converted(path(xlsx), "csv:Text - txt - csv (StarCalc):44,34,76", "csv");
    EXPECT_TRUE(ostrel::test::hasText(table, "Date,Time,Speaker,Message,Reactions,Has Attachment"));
    EXPECT_TRUE(ostrel::test::hasText(table, "2024-03-01,09:05,Them,\"Hi, \"\"you\"\" <there> & all\",,"));
    EXPECT_TRUE(ostrel::test::hasText(table, ",Yes"));
}

}  // namespace
