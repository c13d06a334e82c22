#pragma once

// A file chooser that answers as the test set it, or cancels, and keeps what it was asked;
// asked in the ask… forms it may hold its answers, as the desktop's panel does, until the
// test lets them go.

#include "app/platform/FileChooser.h"

#include <functional>
#include <utility>
#include <vector>

namespace ostrel::test {

class FakeFileChooser final : public FileChooser {
public:
    // Save panels: set: the user picks the proposed name in this folder; none: cancels.
    std::optional<std::filesystem::path> folder;
    std::vector<SaveRequest> requests;
    // New-folder panels: the path the user names; none: cancels.
    std::optional<std::filesystem::path> answer;
    std::vector<NewFolder> folderRequests;
    // Open panels: the file the user picks; none: cancels.
    std::optional<std::filesystem::path> openAnswer;
    std::vector<OpenRequest> openRequests;

    // Set: the ask… forms answer only at answerWaiting(), with the answers set by then.
    bool answersLater = false;

    void askSaveLocation(const SaveRequest& request, Answer then) override
    {
        hold([this, request] { return chooseSaveLocation(request); }, std::move(then));
    }
    void askNewFolder(const NewFolder& request, Answer then) override
    {
        hold([this, request] { return chooseNewFolder(request); }, std::move(then));
    }
    void askOpenFile(const OpenRequest& request, Answer then) override
    {
        hold([this, request] { return chooseOpenFile(request); }, std::move(then));
    }
    size_t waiting() const { return waiting_.size(); }
    void answerWaiting()
    {
        for (auto& held : std::exchange(waiting_, {}))
            held();
    }

    std::optional<std::filesystem::path> chooseSaveFile(const std::string& name, const std::string&) override
    {
        return inFolder(name);
    }
    std::optional<std::filesystem::path> chooseSaveLocation(const SaveRequest& request) override
    {
        requests.push_back(request);
        return inFolder(request.name);
    }
    std::optional<std::filesystem::path> chooseNewFolder(const NewFolder& request) override
    {
        folderRequests.push_back(request);
        return answer;
    }
    std::optional<std::filesystem::path> chooseOpenFile(const OpenRequest& request) override
    {
        openRequests.push_back(request);
        return openAnswer;
    }

private:
    void hold(std::function<std::optional<std::filesystem::path>()> choose, Answer then)
    {
        if (!answersLater) {
            then(choose());
            return;
        }
        waiting_.push_back([choose = std::move(choose), then = std::move(then)] { then(choose()); });
    }

    std::vector<std::function<void()>> waiting_;

    std::optional<std::filesystem::path> inFolder(const std::string& name) const
    {
        if (!folder)
            return std::nullopt;
        return *folder / name;
    }
};

}  // namespace ostrel::test
