#pragma once

// Whether What's New is due: after the welcome, while the version last seen is missing or
// lower than the current one.

#include "ostrelkit/platform/Settings.h"

#include <string>
#include <string_view>

namespace ostrel {

struct WhatsNewStore {
    static constexpr std::string_view seenVersionKey = "whatsNew.seenVersion";

    const Settings& defaults;
    std::string currentVersion;

    bool isDue(bool welcomeCompleted) const;

    // Text order with runs of digits read as numbers: "1.0.9" < "1.1" < "1.10".
    static int compareVersions(std::string_view a, std::string_view b);
};

}  // namespace ostrel
