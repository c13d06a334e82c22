#pragma once

// A wall clock that shows the date the test sets.

#include "ostrelkit/platform/WallClock.h"

namespace ostrel::test {

class FakeWallClock final : public WallClock {
public:
    explicit FakeWallClock(Date shown) : date(shown) {}

    Date now() const override { return date; }

    Date date;
};

}  // namespace ostrel::test
