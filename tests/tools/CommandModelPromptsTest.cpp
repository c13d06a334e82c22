// ostrel-kit model: the prompt, redaction and undo steps and the state they print.

#include "support/JsonLines.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include "ostrelkit/prompts/PromptLibrary.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>


namespace ostrel::test {
namespace {

using sample::Fixture;
using sample::storedNanoseconds;

// One conversation of two messages with known guids.
class ModelCommandPrompts : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(home / "Library/Messages");
        Fixture f(home / "Library/Messages/chat.db");
        const int64_t sam = f.addHandle({.id = "+14155550134"});
        const int64_t chat = f.addChat({}, {sam});
        f.addMessage({.guid = "m1", .text = "Meet me at the station", .date = storedNanoseconds(2024, 3, 1, 12),
                      .handleId = sam},
                     {chat});
        // The redact steps name the messages by these guids. This text is nine characters long, so
        // the range 0-40 used further down runs past its end.
        f.addMessage({.guid = "m2", .text = "On my way", .date = storedNanoseconds(2024, 3, 1, 12, 5), .isFromMe = true},
                     {chat});
    }
    // Puts the command and the home folder in front of the steps, so each test lists only what
    // follows them.
    KitRun model(std::vector<std::string> steps) const
    {
        steps.insert(steps.begin(), {"model", "--home", home.path().string()});
        return runKit(steps);
    }

    TempDir home;
};

TEST_F(ModelCommandPrompts, PromptAndRedactionStepsWithUndo)
{
    // Taken from the library instead of written out, so the test holds whichever prompt comes
    // first.
    const Prompt chosen = PromptLibrary::shared().prompts.front();
    // Ten states come back: start, prompt, two redactions, undo, redo, undo, undo, redo and prompt
    // none. From state 2 to state 8 the redacted messages are m1, both, m1, both, m1, none and m1.
    const KitRun run = model({"start", "prompt", chosen.id, "redact", "m1:0-4", "redact", "m2", "undo", "redo",
                              "undo", "undo", "redo", "prompt", "none"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<nlohmann::json> s = jsonLines(run.out);
    ASSERT_EQ(s.size(), 10u) << run.out;

    EXPECT_TRUE(s[0]["prompt"].is_null());
    EXPECT_EQ(s[0]["redactions"], nlohmann::json::object());
    EXPECT_EQ(s[0]["undo"], (nlohmann::json{{"undo", nullptr}, {"redo", nullptr}}));

    EXPECT_EQ(s[1]["prompt"], (nlohmann::json{{"id", chosen.id}, {"title", chosen.title}, {"fillIn", chosen.fillIn}}));
    EXPECT_EQ(s[1]["promptBody"], chosen.body);

    // A redacted part prints as a list of start and end pairs, a fully redacted message as the
    // word whole.
    EXPECT_EQ(s[2]["redactions"], R"({"m1": [[0, 4]]})"_json);
    EXPECT_EQ(s[2]["userRedactions"], 1);
    EXPECT_EQ(s[2]["undo"]["undo"], "Redact");
    EXPECT_EQ(s[3]["redactions"], R"({"m1": [[0, 4]], "m2": "whole"})"_json);
    EXPECT_EQ(s[3]["userRedactions"], 2);

    EXPECT_EQ(s[4]["redactions"], s[2]["redactions"]) << "undo";
    EXPECT_EQ(s[4]["undo"]["redo"], "Redact");
    EXPECT_EQ(s[5]["redactions"], s[3]["redactions"]) << "redo";
    EXPECT_EQ(s[5]["userRedactions"], 2) << "undo and redo count no new redaction";
    EXPECT_EQ(s[7]["redactions"], nlohmann::json::object()) << "both undone";
    // With both redactions undone there is nothing left to undo; the redo that follows brings back
    // only the first one.
    EXPECT_TRUE(s[7]["undo"]["undo"].is_null());
    EXPECT_EQ(s[8]["redactions"], s[2]["redactions"]);

    EXPECT_TRUE(s[9]["prompt"].is_null());
    EXPECT_TRUE(s[9]["promptBody"].is_null());
    EXPECT_TRUE(s[9]["redactionNotice"].is_null());
    EXPECT_TRUE(s[9]["armedUnredact"].is_null());
}

TEST_F(ModelCommandPrompts, RedactAllRunsOverTheOpenConversation)
{
    const KitRun run = model({"start", "redact-all", "undo"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Only the number of states is checked, so the test does not depend on what redact-all finds
    // in these two short messages.
    EXPECT_EQ(jsonLines(run.out).size(), 3u);
}

TEST_F(ModelCommandPrompts, BadArgumentsAreUsageErrors)
{
    // The redact rows break one rule each: m9 does not exist, 4-2 ends before it starts, 0-40 is
    // too long, and the last row has no start step, so no conversation is open to look m1 up in.
    const struct {
        const char* what;
        std::vector<std::string> steps;
    } cases[] = {
        {"an unknown prompt", {"start", "prompt", "no-such-prompt"}},
        {"an unknown message", {"start", "redact", "m9"}},
        {"an empty range", {"start", "redact", "m1:4-2"}},
        {"a range past the text", {"start", "redact", "m2:0-40"}},
        {"no open conversation", {"redact", "m1"}},
    };
    for (const auto& c : cases) {
        const KitRun run = model(c.steps);
        EXPECT_EQ(run.exitCode, 2) << c.what << "\n" << run.out << run.err;
    }
}

}  // namespace
}  // namespace ostrel::test
