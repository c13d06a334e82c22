/*
 * Checks what `prompts` lists: the built-in prompts first, then those saved in MyPrompts.json in
 * the data folder. One test reads a valid file with a single prompt, the other a file the command
 * cannot use, which must cost neither the built-in list nor the file's content.
 */
#include "support/JsonLines.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using ostrel::test::jsonLines;
using ostrel::test::runKit;
using ostrel::test::TempDir;

namespace {

TEST(KitPrompts, ListsTheLibraryThenTheSavedPrompts)
{
    TempDir data;
    // The name is a single space, so the displayName expected below falls back to the prompt's
    // text, while the name itself is printed unchanged.
    ostrel::test::writeFile(data / "MyPrompts.json", R"({"version":1,"prompts":[
        {"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":" ","text":"Who paid for dinner?","kind":"needle",
         "created":"2024-01-01T12:00:00Z","changed":"2024-01-02T12:00:00Z"}]})");
    const auto run = runKit({"prompts", "--data-dir", data.path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto all = jsonLines(run.out);
    // Six built-in prompts and the saved one, which therefore sits at index 6.
    ASSERT_EQ(all.size(), 7u);
    // Both sides are parsed and dumped again, which sorts the keys, so the key order in the
    // literal does not matter.
    EXPECT_EQ(all[0].dump(), R"({"body":"Summarize this relationship based on the conversation above: how it started, )"
                             R"(how it's evolved, the major turning points, the current state, and the overall dynamic. )"
                             R"(Write it as a narrative, not bullet points.","fillIn":false,"groupBody":"Summarize what )"
                             R"(this group is about \u2014 the key threads, decisions, and who's involved. Write it as a )"
                             R"(narrative, not bullet points.","groupTitle":"Summarize this group","id":"summarize",)"
                             R"("kind":"holistic","origin":"ostrel","title":"Summarize this relationship"})"_json.dump());
    EXPECT_EQ(all[4]["title"], "Find what we said about\u2026");
    EXPECT_EQ(all[6], R"({"origin":"mine","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":" ",
        "displayName":"Who paid for dinner?","text":"Who paid for dinner?","kind":"needle",
        "created":"2024-01-01T12:00:00Z","changed":"2024-01-02T12:00:00Z"})"_json);
}

TEST(KitPrompts, AnUnusableFileIsReportedAndLeftAlone)
{
    TempDir data;
    // An unsupported version is a warning on stderr, not a failure: the exit code stays 0 and the
    // six built-in prompts are still printed.
    ostrel::test::writeFile(data / "MyPrompts.json", R"({"version":2,"prompts":[]})");
    const auto run = runKit({"prompts", "--data-dir", data.path().string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(jsonLines(run.out).size(), 6u);
    EXPECT_TRUE(ostrel::test::hasText(run.err, "cannot be used"));
    // Comparing the bytes shows that the command did not rewrite or replace the file.
    const auto bytes = ostrel::test::readFile(data / "MyPrompts.json");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), R"({"version":2,"prompts":[]})");
    EXPECT_EQ(runKit({"prompts", "extra"}).exitCode, 2);
}

}  // namespace
