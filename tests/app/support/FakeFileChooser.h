#pragma once

// A file chooser that answers as the test set it, or cancels, and keeps what it was asked.

#include "app/platform/FileChooser.h"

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
    std::optional<std::filesystem::path> inFolder(const std::string& name) const
    {
        if (!folder)
            return std::nullopt;
        return *folder / name;
    }
};

}  // namespace ostrel::test
