/*
 * Holds one shared set of sizes for regular capsules and one for compact ones, each built on first
 * use.
 */
#include "app/style/CapsuleMetrics.h"

namespace ostrel {

const CapsuleMetrics& CapsuleMetrics::of(bool compact)
{
    static const CapsuleMetrics regular{FontRole::heroButton, FontRole::secondaryButton, 16, 32};
    static const CapsuleMetrics small{FontRole::heroButtonCompact, FontRole::secondaryButtonCompact, 12, 24};
    return compact ? small : regular;
}

}  // namespace ostrel
