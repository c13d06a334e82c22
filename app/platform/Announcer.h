#pragma once

// Spoken results of actions: the text goes to a live status label that screen readers
// follow.

#include <string>

namespace ostrel {

class Announcer {
public:
    virtual ~Announcer() = default;
    virtual void announce(const std::string& text) = 0;
};

}  // namespace ostrel
