#pragma once

// A save panel that answers with a path set by the test, or cancels, and keeps what it
// was asked.

#include "app/platform/FileChooser.h"

#include <vector>

namespace ostrel::test {

class FakeFileChooser final : public FileChooser {
public:
    std::optional<std::filesystem::path> answer;  // none: the user cancels
    std::vector<NewFolder> folderRequests;

    std::optional<std::filesystem::path> chooseSaveFile(const std::string&, const std::string&) override
    {
        return answer;
    }
    std::optional<std::filesystem::path> chooseNewFolder(const NewFolder& request) override
    {
        folderRequests.push_back(request);
        return answer;
    }
};

}  // namespace ostrel::test
