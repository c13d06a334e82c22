/*
 * Provides one shared wall clock, built on first use, whose every reading comes straight from
 * currentDate().
 */
#include "ostrelkit/platform/WallClock.h"

#include "ostrelkit/base/IsoDate.h"

namespace ostrel {
namespace {

class SystemWallClock final : public WallClock {
public:
    Date now() const override { return currentDate(); }
};

}  // namespace

const WallClock& WallClock::system()
{
    static const SystemWallClock clock;
    return clock;
}

}  // namespace ostrel
