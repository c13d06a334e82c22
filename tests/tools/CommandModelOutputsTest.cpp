/*
 * Runs the model command on a generated home folder and checks that the outputs it reports agree
 * with the save folder and with each other. The command prints one JSON state per step, outputs()
 * keeps one section of each, and the tests pick states by the position of their step. A step and
 * its argument make one state, so an added step shifts the indexes after it.
 */
#include "support/JsonLines.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Generator.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>


namespace ostrel::test {
namespace {

// The outputs section of each printed state.
std::vector<nlohmann::json> outputs(const KitRun& run)
{
    std::vector<nlohmann::json> sections;
    for (const nlohmann::json& state : jsonLines(run.out))
        sections.push_back(state.at("outputs"));
    return sections;
}

class ModelOutputsCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(home / "Library/Messages");
        // Kept apart from home, so that a check for an empty folder sees nothing but exported
        // files.
        std::filesystem::create_directories(saves.path());
        sample::GeneratorOptions options;
        options.messages = 800;
        options.people = 6;
        options.groups = 1;
        sample::generate(home / "Library/Messages/chat.db", options);
    }

    TempDir home;
    TempDir saves;
};

TEST_F(ModelOutputsCommand, RefusedOutputsAreShownAndSpokenAndLeaveNothingBehind)
{
    // Six steps, since select and export each take the next word: states 2, 3 and 4 belong to
    // copy, download and export, and state 5 to go-ahead.
    const KitRun run = runKit({"model", "--home", home.path().string(), "--save-dir", saves.path().string(), "start",
                               "select", "chat:not-listed", "copy", "download", "export", "pdf", "go-ahead"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<nlohmann::json> states = outputs(run);
    ASSERT_EQ(states.size(), 6u) << run.out;
    EXPECT_EQ(states[2]["exportBlocker"], "Pick a conversation with messages to copy.");
    EXPECT_EQ(states[3]["exportBlocker"], "Pick a conversation with messages to download.");
    EXPECT_EQ(states[4]["exportBlocker"], "Pick a conversation with messages to download.");
    // The list grows over the run: the last state still holds all three refusals, including the
    // sentence that download and export share.
    EXPECT_EQ(states[5]["announcements"],
              nlohmann::json::array({"Pick a conversation with messages to copy.",
                                     "Pick a conversation with messages to download.",
                                     "Pick a conversation with messages to download."}))
        << "a go-ahead with nothing pending says nothing";
    for (const nlohmann::json& state : states) {
        EXPECT_TRUE(state["clipboard"].is_null());
        EXPECT_TRUE(state["lastSaved"].is_null());
        EXPECT_TRUE(state["alerts"].empty());
        EXPECT_FALSE(state.contains("warning")) << "no warning without a pending output";
    }
    EXPECT_TRUE(std::filesystem::is_empty(saves.path()));
}

TEST_F(ModelOutputsCommand, WhatTheStateSaysWasSavedIsOnDisk)
{
    const KitRun run = runKit({"model", "--home", home.path().string(), "--save-dir", saves.path().string(), "start",
                               "export", "csv", "copy"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<nlohmann::json> states = outputs(run);
    ASSERT_EQ(states.size(), 3u) << run.out;
    const nlohmann::json& exported = states[1];
    EXPECT_FALSE(exported["isPreparingFile"]) << "the step waited for the file";
    // Either outcome is accepted, because the test does not fix whether the opened conversation
    // can be exported. What it does fix is that state and disk agree: a named file that exists, or
    // a blocker and an empty folder.
    if (exported["exportBlocker"].is_null()) {
        ASSERT_FALSE(exported["lastSaved"].is_null()) << run.out;
        const std::filesystem::path saved = exported["lastSaved"]["path"].get<std::string>();
        EXPECT_EQ(saved.parent_path(), saves.path());
        EXPECT_EQ(saved.extension(), ".csv");
        EXPECT_TRUE(std::filesystem::exists(saved));
        EXPECT_EQ(exported["announcements"].back(), "Saved " + saved.filename().string());
    } else {
        EXPECT_TRUE(exported["lastSaved"].is_null());
        EXPECT_TRUE(std::filesystem::is_empty(saves.path()));
    }
    const nlohmann::json& copied = states[2];
    if (copied["didCopy"] == true) {
        ASSERT_FALSE(copied["clipboard"].is_null());
        EXPECT_GT(copied["clipboard"]["length"].get<int>(), 0);
        // Both markers tell clipboard managers that honour them not to keep the text in their
        // history, so a copy must carry them along with the text.
        EXPECT_EQ(copied["clipboard"]["markers"]["org.nspasteboard.TransientType"], "");
        EXPECT_EQ(copied["clipboard"]["markers"]["x-kde-passwordManagerHint"], "secret");
    } else {
        EXPECT_TRUE(copied["clipboard"].is_null());
        // Fails only when both are null, that is when a copy neither happened, nor gave a reason,
        // nor waits for an answer.
        EXPECT_FALSE(copied["exportBlocker"].is_null() && copied["pendingExport"].is_null())
            << "a copy that did not happen says why or waits on the warning";
    }
}

TEST_F(ModelOutputsCommand, AnUnknownFormatIsAUsageError)
{
    const KitRun run = runKit({"model", "--home", home.path().string(), "export", "rtf"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("export takes txt, jsonl, pdf, csv, xlsx or docx"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace ostrel::test
