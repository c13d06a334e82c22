#pragma once

// The calendar time that edits are stamped with. Code that stamps takes one by reference
// so that tests can hand it a clock that shows the time they choose.

#include "ostrelkit/base/Date.h"

namespace ostrel {

class WallClock {
public:
    virtual ~WallClock() = default;

    virtual Date now() const = 0;

    // The machine's clock (currentDate()).
    static const WallClock& system();
};

}  // namespace ostrel
