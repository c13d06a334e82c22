/*
 * Checks how the list of chat assistants and their plans is loaded: from a JSON resource in a
 * folder when that is fully usable, otherwise from the catalogue compiled into the program. The
 * tests write small resources into temporary folders, load them and compare the targets and the
 * update day. That day is a local midnight, so expected values are computed in the same default
 * zone as the code under test uses. The last test covers choosing and labelling plans without any
 * file.
 */
#include "ostrelkit/fit/TargetCatalog.h"
#include "ostrelkit/base/CalendarPeriod.h"
#include "ostrelkit/fit/TokenMeter.h"
#include "support/TestSupport.h"
#include "support/FitTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace ostrel;
using ostrel::test::TempDir;

namespace {

class TargetCatalogTest : public ostrel::test::LocaleAndZone {};

// A complete, valid target. The cases splice it into their JSON, so that a rejection can only come
// from what the case adds around it.
const std::string oneTarget = R"({"id":"local","name":"Local","apiContext":8000,"pasteTiers":[{"plan":"Only","window":4000}]})";

// Reads the default zone at the time of the call. The result is dereferenced without a check, so
// pass only days that exist.
Date localMidnight(int year, int month, int dayOfMonth)
{
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    return *startOfDay(year, month, dayOfMonth, *zone);
}

TEST_F(TargetCatalogTest, TheCompiledInCatalogueAndTheShippedResourceAgree)
{
    const auto& targets = TargetCatalog::builtin();
    // Stops the test here if the size is wrong, since the lines below index the list.
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0], (ContextTarget{"chatgpt", "ChatGPT", 1'050'000,
                                         {{"Free", 16'000}, {"Plus", 32'000}, {"Pro (thinking)", 400'000}}}));
    EXPECT_EQ(targets[1], (ContextTarget{"claude", "Claude", 1'000'000,
                                         {{"Free", 200'000}, {"Pro", 1'000'000}, {"Max", 1'000'000}}}));
    EXPECT_EQ(targets[2], (ContextTarget{"gemini", "Gemini", 1'048'576,
                                         {{"Free", 32'000}, {"Plus", 128'000}, {"Pro / Ultra", 1'000'000}}}));
    for (const auto& target : targets) {
        EXPECT_TRUE(target.hasPlanChoice()) << target.id;
        // Free has the smallest window of each target, for example 32,000 against 128,000 and
        // 1,000,000 for Gemini.
        EXPECT_EQ(target.conservativeTier().plan, "Free") << target.id;
    }

    // Loads the real resource from the source tree. Its targets and date must equal the
    // compiled-in ones, so the two have to be edited together.
    const auto shipped = std::filesystem::path(OSTREL_SOURCE_DIR) / "data";
    const auto loaded = TargetCatalog::load(shipped);
    EXPECT_EQ(loaded.targets, targets);
    EXPECT_EQ(loaded.updated, localMidnight(2026, 10, 16));
}

TEST_F(TargetCatalogTest, AnUnusableResourceGivesTheCompiledInCatalogue)
{
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nothing: no file at all
        bool folder = false;                 // a folder in the file's place
        bool unreadable = false;             // a file the process may not read
    };
    // One bad part discards the whole resource: in "one bad among good" the valid target is lost
    // as well. The "no permission" case has valid content, so only the missing right to read it
    // can cause the fallback.
    const Case cases[] = {
        {"missing", std::nullopt},
        {"a folder", std::nullopt, true},
        {"no permission", R"({"targets":[)" + oneTarget + "]}", false, true},
        {"empty file", ""},
        {"empty list", R"({"targets":[]})"},
        {"not JSON", R"({"targets":[)"},
        {"a list", "[]"},
        {"no targets key", R"({"updated":"2026-01-01"})"},
        {"plan without window", R"({"targets":[{"id":"a","name":"A","apiContext":1,"pasteTiers":[{"plan":"P"}]}]})"},
        {"window as text", R"({"targets":[{"id":"a","name":"A","apiContext":1,"pasteTiers":[{"plan":"P","window":"9"}]}]})"},
        {"fractional context", R"({"targets":[{"id":"a","name":"A","apiContext":1.5,"pasteTiers":[]}]})"},
        {"one bad among good", R"({"targets":[)" + oneTarget + R"(,{"id":"b"}]})"},
        {"date not text", R"({"updated":20261016,"targets":[)" + oneTarget + "]}"},
    };
    for (const Case& c : cases) {
        TempDir folder;
        const auto path = folder / std::string(TargetCatalog::resourceName);
        // A case with neither a folder nor content leaves the path empty, which is the missing
        // file.
        if (c.folder)
            std::filesystem::create_directory(path);
        else if (c.content)
            ostrel::test::writeFile(path, *c.content);
        if (c.unreadable) {
            // Permissions are taken away only after the content has been written.
            std::filesystem::permissions(path, std::filesystem::perms::none);
            if (geteuid() == 0)
                continue;  // root reads it anyway; the folder case covers a failed read
        }
        const auto catalog = TargetCatalog::load(folder.path());
        EXPECT_EQ(catalog.targets, TargetCatalog::builtin()) << c.name;
        EXPECT_EQ(catalog.updated, localMidnight(2026, 10, 16)) << c.name;
    }
}

TEST_F(TargetCatalogTest, ACustomResourceReplacesTheCatalogueWhole)
{
    struct Case {
        const char* name;
        std::string updatedMember;
        std::optional<Date> updated;
    };
    // A date in text that is not a real day in the form 2025-02-28 is dropped, and the targets are
    // kept. That is milder than a date given as a number, which makes the whole resource unusable.
    const Case cases[] = {
        {"dated", R"("updated":"2025-02-28",)", localMidnight(2025, 2, 28)},
        {"undated", "", std::nullopt},
        {"null date", R"("updated":null,)", std::nullopt},
        {"slashes", R"("updated":"28/02/2025",)", std::nullopt},
        {"with a time", R"("updated":"2025-02-28T00:00:00Z",)", std::nullopt},
        {"no such day", R"("updated":"2025-02-30",)", std::nullopt},
    };
    for (const Case& c : cases) {
        TempDir folder;
        // The unknown member "extra" is ignored, and a target with a context of 0 and no plans is
        // accepted.
        ostrel::test::writeFile(folder / std::string(TargetCatalog::resourceName),
                                "{" + c.updatedMember + R"("extra":1,"targets":[)" + oneTarget +
                                    R"(,{"id":"second","name":"Second","apiContext":0,"pasteTiers":[]}]})");
        const auto catalog = TargetCatalog::load(folder.path());
        ASSERT_EQ(catalog.targets.size(), 2u) << c.name;
        EXPECT_EQ(catalog.targets[0], (ContextTarget{"local", "Local", 8000, {{"Only", 4000}}})) << c.name;
        // A missing date stays empty; the compiled-in day is not put in its place.
        EXPECT_EQ(catalog.updated, c.updated) << c.name;
        // Without a "chatgpt" target the first one is the default.
        EXPECT_EQ(catalog.defaultTarget().id, "local") << c.name;
    }
    // Both a default-constructed catalogue and one loaded from an empty path fall back to
    // "chatgpt".
    EXPECT_EQ(TargetCatalog{}.defaultTarget().id, "chatgpt");
    EXPECT_EQ(TargetCatalog::load({}).defaultTarget().id, "chatgpt");
}

TEST_F(TargetCatalogTest, TheUpdateDayStartsAtLocalMidnightEvenWhenMidnightIsSkipped)
{
    use("America/Sao_Paulo");
    // 2018-11-04 had no 00:00 in São Paulo: the clocks went from 23:59:59 to 01:00 (-02:00).
    EXPECT_EQ(TargetCatalog::day("2018-11-04"), Date{1541300400});
    // Only 82,800 seconds, or 23 hours, after the start of the day before, because of the skipped
    // hour.
    EXPECT_EQ(TargetCatalog::day("2018-11-05"), Date{1541383200});
}

TEST(ContextTarget, ConservativeTierAndPlanChoice)
{
    // B and C tie for the smallest window, and the first in the list wins.
    const ContextTarget threePlans{"t", "T", 0, {{"A", 500}, {"B", 100}, {"C", 100}}};
    EXPECT_EQ(threePlans.conservativeTier(), (PlanTier{"B", 100}));
    // Without plans there is still a tier to show: a dash for the name and a window of 0.
    EXPECT_EQ((ContextTarget{"t", "T", 0, {}}).conservativeTier(), (PlanTier{"\u2014", 0}));

    // A choice needs windows that differ, not just several plans. Two plans of 1,000,000 offer
    // none; adding one of 200,000 does.
    EXPECT_FALSE((ContextTarget{"t", "T", 0, {{"Pro", 1'000'000}, {"Max", 1'000'000}}}).hasPlanChoice());
    EXPECT_TRUE((ContextTarget{"t", "T", 0, {{"Free", 200'000}, {"Pro", 1'000'000}, {"Max", 1'000'000}}}).hasPlanChoice());
    EXPECT_FALSE((ContextTarget{"t", "T", 0, {}}).hasPlanChoice());

    const ContextTarget sameWindows{"t", "Solo", 0, {{"Pro", 10}, {"Max", 10}}};
    // The plan name is left out when there is no choice, even though the tier is passed in.
    EXPECT_EQ(sameWindows.label(sameWindows.pasteTiers[1]), "Solo");
    EXPECT_EQ(TargetCatalog::builtin()[1].label(TargetCatalog::builtin()[1].pasteTiers[1]), "Claude Pro");
}

}  // namespace
