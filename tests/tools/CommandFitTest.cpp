// ostrel-kit targets and fit: the catalogue as JSON, and the fit of a generated history.

#include "support/TestSupport.h"
#include "tools/sampledb/Generator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using ostrel::test::runKit;
using ostrel::test::TempDir;
using Json = nlohmann::json;

namespace {

TEST(KitTargets, TheInstalledCatalogueAndACustomOne)
{
    const auto run = runKit({"targets"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto catalog = Json::parse(run.out);
    EXPECT_EQ(catalog["defaultTarget"], "chatgpt");
    EXPECT_EQ(catalog["updated"], "2026-10-16T00:00:00Z");  // midnight of the tests' zone, UTC
    ASSERT_EQ(catalog["targets"].size(), 3u);
    // The conservative tier repeats the plan with the smallest window, and having several plans
    // gives hasPlanChoice true. In the custom catalogue below, the single plan is its own
    // conservative tier and the choice is false.
    EXPECT_EQ(catalog["targets"][1], R"({"id":"claude","name":"Claude","apiContext":1000000,
        "pasteTiers":[{"plan":"Free","window":200000},{"plan":"Pro","window":1000000},{"plan":"Max","window":1000000}],
        "conservativeTier":{"plan":"Free","window":200000},"hasPlanChoice":true})"_json);

    TempDir folder;
    // The file leaves out updated, defaultTarget, conservativeTier and hasPlanChoice. The output
    // fills them in: null for the date, and x, the only target, as the default.
    ostrel::test::writeFile(folder / "OstrelTargets.json",
                            R"({"targets":[{"id":"x","name":"X","apiContext":5,"pasteTiers":[{"plan":"A","window":9}]}]})");
    const auto custom = runKit({"targets", "--data-dir", folder.path().string()});
    ASSERT_EQ(custom.exitCode, 0) << custom.err;
    EXPECT_EQ(Json::parse(custom.out), R"({"updated":null,"defaultTarget":"x","targets":[{"id":"x","name":"X",
        "apiContext":5,"pasteTiers":[{"plan":"A","window":9}],"conservativeTier":{"plan":"A","window":9},
        "hasPlanChoice":false}]})"_json);
    EXPECT_EQ(runKit({"targets", "extra"}).exitCode, 2);
}

// Shares one generated database among the tests of the suite, which only read it. The conversation
// they measure is the one-to-one chat with the most messages.
class KitFit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Must come first, as db() follows this pointer.
        home_ = new TempDir;
        ostrel::sample::GeneratorOptions options;
        options.people = 4;
        options.groups = 1;
        options.messages = 1500;
        ostrel::sample::generate(db(), options);
        const auto list = runKit({"conversations", db()});
        std::istringstream in(list.out);
        // Starting below zero lets a chat of no messages be chosen too. The strict comparison
        // keeps the first of equals: with counts 40, 90 and 90, the second chat is taken.
        int64_t most = -1;
        for (std::string line; std::getline(in, line);) {
            const auto conversation = Json::parse(line);
            if (!conversation["isGroup"].get<bool>() && conversation["messageCount"].get<int64_t>() > most) {
                most = conversation["messageCount"].get<int64_t>();
                id_ = conversation["id"].get<std::string>();
            }
        }
    }
    static void TearDownTestSuite() { delete home_; }
    static std::string db() { return (*home_ / "chat.db").string(); }

    // Runs fit on the chosen conversation and parses the answer. A failed run is recorded and
    // gives a null Json, so its output is not parsed; the test of bad arguments calls runKit
    // itself.
    static Json fit(std::vector<std::string> extra)
    {
        std::vector<std::string> args{"fit", db(), id_};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto run = runKit(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.exitCode == 0 ? Json::parse(run.out) : Json();
    }

    static inline TempDir* home_ = nullptr;
    static inline std::string id_;
};

TEST_F(KitFit, MeasuresTheScopeAgainstThePlan)
{
    ASSERT_FALSE(id_.empty());
    const auto all = fit({"--target", "chatgpt"});
    EXPECT_EQ(all["plan"], "Free");
    EXPECT_EQ(all["targetLabel"], "ChatGPT Free");
    EXPECT_EQ(all["preset"], "All");
    EXPECT_EQ(all["title"], "Everything");
    EXPECT_TRUE(all["range"].is_null());
    EXPECT_EQ(all["window"], 16'000);
    // The limit is 92 percent of the window: 16,000 * 0.92 = 14,720, which leaves 1,280 tokens
    // free.
    EXPECT_EQ(all["pasteLimit"], 14'720);
    EXPECT_EQ(all["apiWindow"], 1'050'000);
    EXPECT_GT(all["tokens"].get<int64_t>(), 0);
    // The size of the generated text is not fixed here, so the expected route follows from the
    // measured tokens. A count of exactly 14,720 still pastes.
    const bool pastes = all["tokens"].get<int64_t>() <= 14'720;
    EXPECT_EQ(all["routing"], pastes ? "paste" : "file");
    EXPECT_EQ(all["sentence"], pastes ? "Fits in one ChatGPT Free message." : "Too long to paste into ChatGPT Free.");
    // The current preset's fit is the measured one.
    EXPECT_EQ(all["suggestions"]["presets"]["All"], pastes);

    // The timeline covers every message; its bins tile the history.
    const auto& bins = all["timeline"]["bins"];
    ASSERT_FALSE(bins.empty());
    // Each bin must begin where the one before it ended, which rules out gaps and overlaps, and
    // the bins' sum must equal the count measured for the whole scope.
    int64_t messages = 0;
    for (size_t i = 0; i < bins.size(); ++i) {
        messages += bins[i]["messages"].get<int64_t>();
        if (i > 0) {
            EXPECT_EQ(bins[i]["start"], bins[i - 1]["end"]);
        }
    }
    EXPECT_EQ(messages, all["messages"].get<int64_t>());
    EXPECT_EQ(all["timeline"]["totalMessages"], all["messages"]);

    // A shorter preset holds fewer messages and fewer tokens; a bigger plan fits more.
    const auto month = fit({"--target", "claude", "--plan", "Max", "--preset", "30d"});
    EXPECT_EQ(month["targetLabel"], "Claude Max");
    EXPECT_EQ(month["title"], "Last month");
    // At most rather than fewer, since a history could lie wholly within the last month.
    EXPECT_LE(month["messages"].get<int64_t>(), all["messages"].get<int64_t>());
    EXPECT_LE(month["tokens"].get<int64_t>(), all["tokens"].get<int64_t>());
    EXPECT_EQ(month["routing"], "paste");
    EXPECT_EQ(month["answer"], "fits");
    EXPECT_TRUE(month["suggestions"]["trimToFit"].is_null());
}

TEST_F(KitFit, ACustomRangeAndBadArguments)
{
    const auto all = fit({"--target", "gemini"});
    // Wide enough to hold the whole generated history, so both totals must equal those of the run
    // without dates. Giving dates alone sets the preset to Custom.
    const auto range = fit({"--target", "gemini", "--from", "2000-01-01", "--to", "2100-12-31"});
    EXPECT_EQ(range["preset"], "Custom");
    EXPECT_EQ(range["range"]["from"], "2000-01-01T00:00:00Z");
    EXPECT_EQ(range["messages"], all["messages"]);
    EXPECT_EQ(range["tokens"], all["tokens"]);

    const auto none = fit({"--target", "gemini", "--from", "2000-01-01", "--to", "2000-01-02"});
    EXPECT_EQ(none["messages"], 0);
    EXPECT_EQ(none["answer"], "noMessages");
    EXPECT_EQ(none["sentence"], "No messages in this range.");

    // In order: no target, an unknown target, a plan the target lacks, an unknown preset, Custom
    // without dates, a start without an end, a day that does not exist, an end before the start,
    // and a preset together with dates.
    const std::vector<std::vector<std::string>> bad{
        {},
        {"--target", "nobody"},
        {"--target", "claude", "--plan", "Gold"},
        {"--target", "claude", "--preset", "2y"},
        {"--target", "claude", "--preset", "Custom"},
        {"--target", "claude", "--from", "2024-01-01"},
        {"--target", "claude", "--from", "2024-02-30", "--to", "2024-03-01"},
        {"--target", "claude", "--from", "2024-03-02", "--to", "2024-03-01"},
        {"--target", "claude", "--preset", "1y", "--from", "2024-01-01", "--to", "2024-03-01"},
    };
    for (const auto& extra : bad) {
        std::vector<std::string> args{"fit", db(), id_};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(runKit(args).exitCode, 2) << (extra.empty() ? "" : extra.back());
    }
}

}  // namespace
