// Feeds arbitrary bytes to the reader of the AI target catalogue resource. Whatever it
// accepts must hold usable targets: the derived plan and label of each are asked for.

#include "ostrelkit/fit/TargetCatalog.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace ostrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto catalog = TargetCatalog::decode(bytes);
    if (!catalog)
        return 0;
    for (const ContextTarget& target : catalog->targets) {
        const PlanTier plan = target.conservativeTier();
        for (const PlanTier& tier : target.pasteTiers)
            if (tier.window < plan.window)
                __builtin_trap();
        (void)target.label(plan);
    }
    (void)catalog->defaultTarget();
    return 0;
}
