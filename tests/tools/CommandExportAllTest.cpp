// ostrel-kit export-all: the confirmation, the progress, the summary and the files in the
// order written, and what a second run into the same folder leaves alone.

#include "support/ExportHome.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>

using ostrel::test::ExportHome;
using ostrel::test::KitRun;
using ostrel::test::readFile;
using ostrel::test::runKit;
using ostrel::test::writeFile;

namespace {

// Parses each line on its own, so a line that is not JSON throws and fails the calling test.
std::vector<nlohmann::json> lines(const std::string& out)
{
    std::vector<nlohmann::json> values;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);)
        values.push_back(nlohmann::json::parse(line));
    return values;
}

// Adds the extra options after the fixed ones and leaves the exit code to the caller, because one
// test expects a failure.
KitRun exportAll(const ExportHome& home, const std::filesystem::path& dir, std::vector<std::string> more = {})
{
    std::vector<std::string> args{"export-all", home.db.string(), "--dir", dir.string(), "--format", "txt"};
    args.insert(args.end(), more.begin(), more.end());
    return runKit(args);
}

TEST(KitExportAll, ConfirmsProgressesAndListsTheFilesInOrder)
{
    const ExportHome home;
    const std::filesystem::path dir = home.out / "All";
    const KitRun run = exportAll(home, dir, {"--flags", "all"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<nlohmann::json> out = lines(run.out);
    // Compared as raw text because parsing would lose the order of the keys. It stops inside
    // proposedName, leaving the rest of the name open. The folder is pasted in unescaped, so the
    // match needs a path without quotes or backslashes.
    const std::string expected =
        R"({"confirm":{"format":"txt","folder":")" + dir.string() +
        R"(","proposedName":"Ostrel Export )";
    // One confirmation, two progress lines, one summary and two files make 6. The test must stop
    // here if there are fewer, because the lines below index up to out[5].
    ASSERT_GE(out.size(), 6u) << run.out;
    EXPECT_EQ(run.out.rfind(expected, 0), 0u) << run.out;
    EXPECT_EQ(out[0]["confirm"]["conversationCount"], 2) << run.out;
    EXPECT_EQ(out[0]["confirm"]["groupCount"], 1) << run.out;
    // Progress counts the conversations already finished: 0 of 2, then 1 of 2. No line for 2 of 2
    // follows; the summary comes next.
    EXPECT_EQ(out[1], nlohmann::json::parse(R"({"progress":{"done":0,"total":2}})")) << run.out;
    EXPECT_EQ(out[2], nlohmann::json::parse(R"({"progress":{"done":1,"total":2}})")) << run.out;
    EXPECT_EQ(out[3]["summary"]["written"], 2) << run.out;
    EXPECT_EQ(out[3]["summary"]["stopped"], false) << run.out;
    // The list is newest first: the group (March 5) before Dana (March 3).
    EXPECT_EQ(out[4]["file"], "Hikers & Co (Mar 5, 2024 to Mar 5, 2024).txt") << run.out;
    EXPECT_EQ(out[5]["file"], "(415) 555-0134 (Mar 1, 2024 to Mar 3, 2024).txt") << run.out;
}

TEST(KitExportAll, ASecondRunIntoTheFolderNumbersItsFilesAndReplacesNothing)
{
    const ExportHome home;
    const std::filesystem::path dir = home.out / "All";
    ASSERT_EQ(exportAll(home, dir).exitCode, 0);
    const std::filesystem::path first = dir / "Hikers & Co (Mar 5, 2024 to Mar 5, 2024).txt";
    // The marker text shows whether the second run touched this file; a fresh export of the same
    // conversation would otherwise look much the same.
    writeFile(first, "edited by hand");

    const KitRun again = exportAll(home, dir);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const auto bytes = readFile(first);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "edited by hand");
    // The number goes after the date range and before the extension, and each file name gets its
    // own.
    EXPECT_TRUE(std::filesystem::exists(dir / "Hikers & Co (Mar 5, 2024 to Mar 5, 2024) (2).txt")) << again.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "(415) 555-0134 (Mar 1, 2024 to Mar 3, 2024) (2).txt")) << again.out;
}

TEST(KitExportAll, AFolderThatCannotBeMadeIsReportedInTheSummary)
{
    const ExportHome home;
    // A regular file stands where the parent folder should be, so creating "All" beneath it fails
    // whatever the user's permissions are.
    writeFile(home.out / "taken", "a file");
    const KitRun run = exportAll(home, home.out / "taken" / "All");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    const std::vector<nlohmann::json> out = lines(run.out);
    ASSERT_FALSE(out.empty()) << run.out;
    // The summary is the last line here because no file was written, so no file lines follow it.
    const nlohmann::json& summary = out.back()["summary"];
    EXPECT_EQ(summary["written"], 0) << run.out;
    ASSERT_EQ(summary["failures"].size(), 1u) << run.out;
    // The failure is listed under the folder's last path component, not under a conversation.
    EXPECT_EQ(summary["failures"][0]["name"], "All") << run.out;
    EXPECT_EQ(summary["failures"][0]["reason"], "Couldn\u2019t create the folder: Not a directory.") << run.out;
}

TEST(KitExportAll, RefusesMissingOptions)
{
    const ExportHome home;
    // Three refusals: no --dir, a format that is not accepted, and a --from date with no end date
    // beside it. The last argument differs in each, so printing args.back() tells which case
    // failed.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export-all", home.db.string(), "--format", "txt"},
          std::vector<std::string>{"export-all", home.db.string(), "--dir", home.out.string(), "--format", "rtf"},
          std::vector<std::string>{"export-all", home.db.string(), "--dir", home.out.string(), "--format", "txt",
                                   "--from", "2024-03-01"}}) {
        const KitRun run = runKit(args);
        // Just a nonzero exit and some message are required, so the wording and the exact code can
        // change without breaking this test.
        EXPECT_NE(run.exitCode, 0) << args.back();
        EXPECT_FALSE(run.err.empty()) << args.back();
    }
}

}  // namespace
