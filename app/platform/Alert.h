#pragma once

// A short message shown to the user in a modal alert, with one button to dismiss it.

#include <string>

namespace ostrel {

class Alert {
public:
    virtual ~Alert() = default;
    virtual void show(const std::string& title, const std::string& message) = 0;
};

}  // namespace ostrel
