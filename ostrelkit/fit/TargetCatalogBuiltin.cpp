// The compiled-in catalogue, kept in step with data/OstrelTargets.json.

#include "ostrelkit/fit/TargetCatalog.h"

namespace ostrel {

// Hands out one shared, read-only list of the built-in targets, each carrying its own context size
// and the paste windows of its plans.
const std::vector<ContextTarget>& TargetCatalog::builtin()
{
    // A function-local static is built once, on the first call, even when threads race for it.
    static const std::vector<ContextTarget> targets{
        {"chatgpt", "ChatGPT", 1'050'000, {{"Free", 16'000}, {"Plus", 32'000}, {"Pro (thinking)", 400'000}}},
        {"claude", "Claude", 1'000'000, {{"Free", 200'000}, {"Pro", 1'000'000}, {"Max", 1'000'000}}},
        {"gemini", "Gemini", 1'048'576, {{"Free", 32'000}, {"Plus", 128'000}, {"Pro / Ultra", 1'000'000}}},
    };
    return targets;
}

}  // namespace ostrel
