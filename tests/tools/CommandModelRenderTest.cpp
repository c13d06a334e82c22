/*
 * Runs the model command on a generated home folder and follows the scope through being borrowed,
 * narrowed and given back. The start state serves as the reference: later states are compared with
 * its message count and payload hash, so the checks depend on the order of the steps. A second run
 * checks that a wrong argument is refused.
 */
#include "support/JsonLines.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Generator.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>


namespace ostrel::test {
namespace {

TEST(ModelRenderCommand, BorrowingRestoresThePageAndTheStateShowsPayloadMeterAndGate)
{
    const TempDir home;
    std::filesystem::create_directories(home / "Library/Messages");
    sample::GeneratorOptions options;
    options.messages = 1500;
    options.people = 8;
    options.groups = 2;
    sample::generate(home / "Library/Messages/chat.db", options);

    const KitRun run = runKit({"model", "--home", home.path().string(), "start", "borrow", "preset", "30d", "return",
                               "restore", "topic", "rent"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<nlohmann::json> steps = jsonLines(run.out);
    ASSERT_EQ(steps.size(), 5u) << run.out;
    const nlohmann::json& opened = steps[0];
    EXPECT_EQ(opened["payload"]["detail"], "loaded") << opened.dump();
    EXPECT_GT(opened["payload"]["bytes"].get<int64_t>(), 0);
    // Tokens are a third of the bytes, rounded up: adding 2 before the division makes 100 bytes 34
    // tokens and 99 bytes 33.
    EXPECT_EQ(opened["meter"]["tokens"].get<int64_t>(), (opened["payload"]["bytes"].get<int64_t>() + 2) / 3);
    EXPECT_EQ(opened["meter"]["routing"], "paste");
    EXPECT_EQ(opened["route"], "fits");
    EXPECT_EQ(opened["render"]["isRenderingTranscript"], false);
    EXPECT_TRUE(opened["blocks"]["copy"].is_null());
    const std::string copy = opened["gate"]["copy"];
    EXPECT_TRUE(copy == "proceed" || copy.starts_with("warn(")) << copy;
    EXPECT_EQ(opened["gate"].size(), 10u) << "copy, download, six export formats, drag-out and Quick Copy";

    EXPECT_EQ(steps[1]["borrowed"], true);
    EXPECT_EQ(steps[2]["scope"]["preset"], "30d");
    EXPECT_LT(steps[2]["meter"]["messageCount"].get<int64_t>(), opened["meter"]["messageCount"].get<int64_t>());
    EXPECT_EQ(steps[3]["borrowed"], false);
    EXPECT_EQ(steps[3]["scope"]["preset"], "All") << "the main window's scope came back";
    // Equal hashes show that the restored scope gives the same payload as at the start. The
    // generation must still rise, so it cannot be used to tell whether the contents changed.
    EXPECT_EQ(steps[3]["payload"]["sha256"], opened["payload"]["sha256"]);
    EXPECT_GT(steps[3]["render"]["generation"].get<int>(), steps[2]["render"]["generation"].get<int>());
    EXPECT_EQ(steps[4]["fillInTopic"], "rent");

    // return takes the next word as its argument, so later is refused as a value and not run as a
    // step.
    const KitRun bad = runKit({"model", "--home", home.path().string(), "start", "return", "later"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("restore or handoff"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace ostrel::test
