#pragma once

// Where the user wants a file saved, or a new folder made: the choice of a save panel.

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

class FileChooser {
public:
    // How the panel that names a new folder is dressed.
    struct NewFolder {
        std::string title;         // the window's title
        std::string nameLabel;     // the label of the name field
        std::string proposedName;  // the name the field starts with
        std::string prompt;        // the default button's text
        std::string message;       // the line above the browser
        std::optional<std::filesystem::path> startIn;  // none: the panel's own default
    };

    virtual ~FileChooser() = default;
    // The location for a file proposed as `name`, of the type with extension `extension`
    // (empty: plain text); nothing when the user cancels.
    virtual std::optional<std::filesystem::path> chooseSaveFile(const std::string& name,
                                                                const std::string& extension) = 0;
    // The path of a new folder, named in the panel `request` describes (the folder is not
    // made here); nothing when the user cancels. The panel may create folders on the way.
    virtual std::optional<std::filesystem::path> chooseNewFolder(const NewFolder& request) = 0;
};

}  // namespace ostrel
