#pragma once

// One group event line, as the transcript writes it.

#include "ostrelkit/base/Date.h"

#include <string>

namespace ostrel::Transcript {

// One group event (a member renamed the group, was added, left, …), its sentence already
// worded as the transcript writes it after the time.
struct SystemEvent {
    Date date;
    std::string line;

    bool operator==(const SystemEvent&) const = default;
};

}  // namespace ostrel::Transcript
