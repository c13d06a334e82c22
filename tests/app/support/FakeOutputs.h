#pragma once

// Doubles of the services the model's outputs reach: a file chooser that answers from a
// folder and records what it was asked, and an announcer and an alert that record texts.

#include "app/platform/Alert.h"
#include "app/platform/Announcer.h"
#include "app/support/FakeFileChooser.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

class FakeAnnouncer final : public Announcer {
public:
    void announce(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

class FakeAlert final : public Alert {
public:
    void show(const std::string& title, const std::string& message) override { shown.emplace_back(title, message); }
    std::vector<std::pair<std::string, std::string>> shown;
};

}  // namespace ostrel::test
