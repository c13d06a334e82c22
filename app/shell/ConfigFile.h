#pragma once

// What the user is told about the settings file found at start, when their settings did
// not come from it.

#include "app/platform/linux/IniSettings.h"

#include <filesystem>
#include <optional>
#include <string>

class QMessageBox;
class QWidget;

namespace ostrel {

struct ConfigFile {
    // The sentence for a file set aside or left unread; nothing when the settings were read
    // or there was no file.
    static std::optional<std::string> notice(const IniSettings::Start& start, const std::filesystem::path& file);

    // The box that says `text`, made over `parent` (none: a window of its own).
    static QMessageBox* noticeBox(const std::string& text, QWidget* parent);
    // Shows `text` over `window`, which stays usable behind it.
    static void show(QWidget* window, const std::string& text);
};

}  // namespace ostrel
