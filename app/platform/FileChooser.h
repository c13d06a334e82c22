#pragma once

// Where the user wants a file saved, or a new folder made: the choice of a save panel.

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The location for a file proposed as `name`, of the type with extension `extension`
    // (empty: plain text); nothing when the user cancels.
    virtual std::optional<std::filesystem::path> chooseSaveFile(const std::string& name,
                                                                const std::string& extension) = 0;
    // The path of a new folder proposed as `name`; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> chooseNewFolder(const std::string& name) = 0;
};

}  // namespace ostrel
