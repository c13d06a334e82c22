/*
 * Runs the kit's `model` command on temporary homes and checks the JSON line it prints for each
 * step. One test generates a database, changes settings in a first run and reads them back in a
 * second; the two runs share nothing but the home folder, so whatever carries over must be stored
 * there. The other test covers a home without a database and steps the command refuses.
 */
#include "support/JsonLines.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Generator.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

TEST(ModelCommand, StepsPrintTheStateAndSettingsLastAcrossRuns)
{
    const TempDir home;
    std::filesystem::create_directories(home / "Library/Messages");
    sample::GeneratorOptions options;
    options.messages = 1500;
    options.people = 8;
    options.groups = 2;
    sample::generate(home / "Library/Messages/chat.db", options);

    const KitRun first = runKit({"model", "--home", home.path().string(), "start", "preset", "90d", "set",
                                 "anonymizeSpeakers", "true", "welcome", "accept-legal"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::vector<nlohmann::json> one = jsonLines(first.out);
    // Five steps were given: start, preset, set, welcome and accept-legal. The lines are indexed
    // in that order below, so a wrong count has to stop the test here.
    ASSERT_EQ(one.size(), 5u) << first.out;
    EXPECT_EQ(one[0]["phase"], "ready");
    EXPECT_GT(one[0]["counts"]["conversations"].get<int>(), 0);
    EXPECT_FALSE(one[0]["selection"]["id"].is_null());
    EXPECT_EQ(one[0]["index"]["indexing"], false) << "the step waited for the index build";
    EXPECT_EQ(one[1]["scope"]["preset"], "90d");
    EXPECT_EQ(one[2]["settings"]["anonymizeSpeakers"], true);
    EXPECT_EQ(one[4]["settings"]["onboardingComplete"], true);

    const KitRun second = runKit({"model", "--home", home.path().string(), "start"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const nlohmann::json again = jsonLines(second.out).at(0);
    EXPECT_EQ(again["selection"]["id"], one[0]["selection"]["id"]) << "the last place is reopened";
    EXPECT_EQ(again["scope"]["preset"], "90d");
    EXPECT_EQ(again["settings"]["anonymizeSpeakers"], true);
    EXPECT_EQ(again["settings"]["onboardingComplete"], true);
}

TEST(ModelCommand, NoDatabaseAndBadSteps)
{
    const TempDir home;
    const KitRun none = runKit({"model", "--home", home.path().string(), "start"});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(jsonLines(none.out).at(0)["phase"], "noDatabase");
    // A missing database is a state to report, with exit code 0. An unknown step, a step without
    // its value and a value that is not a boolean are usage errors, with exit code 2.
    EXPECT_EQ(runKit({"model", "--home", home.path().string(), "jump"}).exitCode, 2);
    EXPECT_EQ(runKit({"model", "--home", home.path().string(), "preset"}).exitCode, 2);
    EXPECT_EQ(runKit({"model", "--home", home.path().string(), "set", "dropReactions", "maybe"}).exitCode, 2);
}

}  // namespace
}  // namespace ostrel::test
