#pragma once

// Qt's own file dialog, over the active window, for saving one file, for naming the new
// folder of Export All and for opening a contacts file: the application's panels where the
// desktop offers none of its own.

#include "app/platform/FileChooser.h"

namespace ostrel {

class QtFileChooser final : public FileChooser {
public:
    std::optional<std::filesystem::path> chooseSaveFile(const std::string& name, const std::string& extension) override;
    std::optional<std::filesystem::path> chooseSaveLocation(const SaveRequest& request) override;
    std::optional<std::filesystem::path> chooseNewFolder(const NewFolder& request) override;
    std::optional<std::filesystem::path> chooseOpenFile(const OpenRequest& request) override;
};

}  // namespace ostrel
