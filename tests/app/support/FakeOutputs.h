#pragma once

// Doubles of the services the model's outputs reach: a file chooser that answers from a
// folder and records what it was asked, and an announcer and an alert that record texts.

#include "app/platform/Alert.h"
#include "app/platform/Announcer.h"
#include "app/platform/FileChooser.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

class FakeFileChooser final : public FileChooser {
public:
    std::optional<std::filesystem::path> chooseSaveFile(const std::string& name, const std::string&) override
    {
        return answer(name);
    }
    std::optional<std::filesystem::path> chooseSaveLocation(const SaveRequest& request) override
    {
        requests.push_back(request);
        return answer(request.name);
    }
    std::optional<std::filesystem::path> chooseNewFolder(const std::string& name) override { return answer(name); }

    // Set: the user picks the proposed name in this folder; none: the user cancels.
    std::optional<std::filesystem::path> folder;
    std::vector<SaveRequest> requests;

private:
    std::optional<std::filesystem::path> answer(const std::string& name) const
    {
        if (!folder)
            return std::nullopt;
        return *folder / name;
    }
};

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
