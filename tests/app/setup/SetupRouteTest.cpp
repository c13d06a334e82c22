/*
 * Checks the rules that turn stored answers, launch state and model phase into a setup mode, a
 * list of steps and the step on screen. routeOf() fills a SetupRoute by position, and the tests
 * ask it for mode(), steps() and step(). No navigation or model is involved, so each expectation
 * depends on the route's fields alone.
 */
#include "app/setup/SetupRoute.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ostrel {
namespace {

using Kind = ModelPhase::Kind;
using Mode = std::optional<SetupMode>;

// The accepted version must equal this text exactly: both a missing version and "2026-06-15" count
// as not accepted.
constexpr const char* current = "2026-06-16";

// The flags are positional, so check their order when adding a row: replay, welcome done, accepted
// version, setup began this launch, phase, granted, needed. The last defaults to false because
// mode() does not depend on it, as a later test shows.
SetupRoute routeOf(bool replay, bool welcome, std::optional<std::string> accepted, bool launch, ModelPhase phase,
                   bool granted, bool needed = false)
{
    SetupRoute route;
    route.replay = replay;
    route.welcomeCompleted = welcome;
    route.acceptedLegalVersion = std::move(accepted);
    route.currentLegalVersion = current;
    route.setupThisLaunch = launch;
    route.phase = std::move(phase);
    route.accessGranted = granted;
    route.accessNeeded = needed;
    return route;
}

TEST(SetupRoute, TheFirstMatchingRowGivesTheMode)
{
    const ModelPhase checking = ModelPhase::checking();
    const auto of = [](Kind kind) { return ModelPhase::of(kind); };
    struct Case {
        const char* name;
        SetupRoute route;
        // An empty mode means no setup is shown and the content appears instead.
        Mode mode;
    };
    // Rows follow the order of precedence: replay, then an unfinished welcome, then terms, then
    // access. The launch flag decides between firstRun and the narrower mode: the same outdated
    // terms give terms on a later launch but firstRun when setup began in this one. Once access is
    // granted, setup stays up while the phase is checking or loadingConversations, and gives way
    // on ready, empty, downloading, unsupported or failed.
    const Case cases[] = {
        {"replay beats out-of-date terms", routeOf(true, true, std::nullopt, false, checking, false), SetupMode::replay},
        {"welcome not done", routeOf(false, false, current, false, of(Kind::ready), true), SetupMode::firstRun},
        {"no terms stored, later launch", routeOf(false, true, std::nullopt, false, of(Kind::ready), true),
         SetupMode::terms},
        {"terms differ by one character", routeOf(false, true, "2026-06-15", false, of(Kind::ready), false),
         SetupMode::terms},
        {"terms differ, setup began this launch", routeOf(false, true, "2026-06-15", true, of(Kind::ready), false),
         SetupMode::firstRun},
        {"access still needed this launch", routeOf(false, true, current, true, of(Kind::needsAccess), false),
         SetupMode::firstRun},
        {"later launch without access shows the content", routeOf(false, true, current, false, of(Kind::needsAccess), false),
         std::nullopt},
        {"never granted, checking", routeOf(false, true, current, false, checking, false), std::nullopt},
        {"granted, downloading", routeOf(false, true, current, false, ModelPhase::downloading(5), true), std::nullopt},
        {"granted, unsupported", routeOf(false, true, current, false, ModelPhase::unsupported({}), true), std::nullopt},
        {"granted, failed", routeOf(false, true, current, false, ModelPhase::failed("x"), true), std::nullopt},
        {"granted, ready", routeOf(false, true, current, false, of(Kind::ready), true), std::nullopt},
        {"granted, empty", routeOf(false, true, current, true, of(Kind::empty), true), std::nullopt},
        {"granted, restarted later", routeOf(false, true, current, false, checking, true), SetupMode::access},
        {"granted, loading", routeOf(false, true, current, false, of(Kind::loadingConversations), true),
         SetupMode::access},
        {"granted, loading in the first run", routeOf(false, true, current, true, of(Kind::loadingConversations), true),
         SetupMode::firstRun},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.route.mode(), c.mode) << c.name;
}

TEST(SetupRoute, NeededAddsTheAccessStepWithoutChangingTheMode)
{
    SetupRoute route = routeOf(false, false, std::nullopt, true, ModelPhase::checking(), false, false);
    const auto firstRun = route.steps(SetupMode::firstRun);
    EXPECT_EQ(firstRun, (std::vector<SetupStep>{SetupStep::welcome, SetupStep::ask, SetupStep::terms}));
    const Mode before = route.mode();
    // The same route is changed in place, so the extra step and the unchanged mode can be put down
    // to this one field.
    route.accessNeeded = true;
    EXPECT_EQ(route.steps(SetupMode::firstRun),
              (std::vector<SetupStep>{SetupStep::welcome, SetupStep::ask, SetupStep::terms, SetupStep::access}));
    EXPECT_EQ(route.mode(), before);
    // The flag is still true here, yet the replay, access and terms lists are fixed: a replay
    // gains no access step.
    EXPECT_EQ(route.steps(SetupMode::replay), (std::vector<SetupStep>{SetupStep::welcome, SetupStep::tip}));
    EXPECT_EQ(route.steps(SetupMode::access), (std::vector<SetupStep>{SetupStep::access}));
    EXPECT_EQ(route.steps(SetupMode::terms), (std::vector<SetupStep>{SetupStep::terms}));
}

TEST(SetupRoute, TheStepOnScreenFollowsTheModeAndTheAgreement)
{
    // The two routes differ in what the user has finished: pending has neither welcome nor terms,
    // agreed has both and still lacks access.
    SetupRoute pending = routeOf(false, false, std::nullopt, true, ModelPhase::checking(), false, true);
    SetupRoute agreed = routeOf(false, true, current, true, ModelPhase::of(Kind::needsAccess), false, true);
    // In firstRun the local step stands until the agreement is stored, after which access
    // overrides it. Replay keeps the local step, while access and terms each force their single
    // step. For example, a local welcome gives welcome for pending but access for agreed.
    for (const SetupStep local : {SetupStep::welcome, SetupStep::ask, SetupStep::terms, SetupStep::tip}) {
        EXPECT_EQ(pending.step(SetupMode::firstRun, local), local) << rawValue(local);
        EXPECT_EQ(agreed.step(SetupMode::firstRun, local), SetupStep::access) << rawValue(local);
        EXPECT_EQ(pending.step(SetupMode::replay, local), local) << rawValue(local);
        EXPECT_EQ(pending.step(SetupMode::access, local), SetupStep::access) << rawValue(local);
        EXPECT_EQ(pending.step(SetupMode::terms, local), SetupStep::terms) << rawValue(local);
    }
    // Page numbers belong to the step, not to its place in a mode's list, so the tip is 4 although
    // a replay has two steps.
    EXPECT_EQ(page(SetupStep::welcome), 0);
    EXPECT_EQ(page(SetupStep::tip), 4);
}

}  // namespace
}  // namespace ostrel
