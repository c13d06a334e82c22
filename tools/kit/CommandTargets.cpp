// targets [--data-dir DIR]: the AI target catalogue as one JSON object: its update date,
// the default target and every target with its plans, conservative plan and plan choice.
// DIR is a resource folder holding OstrelTargets.json in place of the installed one.

#include "ostrelkit/fit/TargetCatalog.h"
#include "tools/kit/Command.h"
#include "tools/kit/Output.h"

#include <iostream>

namespace ostrel::kit {
namespace {

Json planJson(const PlanTier& plan)
{
    return Json{{"plan", plan.plan}, {"window", plan.window}};
}

int runTargets(std::span<const std::string> args)
{
    const Arguments arguments(args, {"data-dir"});
    if (!arguments.positionals().empty())
        throw UsageError("no positional arguments");
    const auto folder = arguments.option("data-dir");
    const TargetCatalog catalog = folder ? TargetCatalog::load(*folder) : TargetCatalog::shared();

    Json targets = Json::array();
    for (const ContextTarget& target : catalog.targets) {
        Json plans = Json::array();
        for (const PlanTier& plan : target.pasteTiers)
            plans.push_back(planJson(plan));
        targets.push_back(Json{{"id", target.id},
                               {"name", target.name},
                               {"apiContext", target.apiContext},
                               {"pasteTiers", plans},
                               {"conservativeTier", planJson(target.conservativeTier())},
                               {"hasPlanChoice", target.hasPlanChoice()}});
    }
    writeLine(std::cout, Json{{"updated", jsonDate(catalog.updated)},
                              {"defaultTarget", catalog.defaultTarget().id},
                              {"targets", targets}});
    return 0;
}

const Registration targetsRegistration({"targets", "[--data-dir DIR]",
                                 "the AI target catalogue (DIR holding OstrelTargets.json in place of the installed one)",
                                 runTargets});

}  // namespace
}  // namespace ostrel::kit
