#pragma once

// What the user is told about the settings file found at start, when their settings did
// not come from it.

#include "app/platform/linux/IniSettings.h"
#include "ostrelkit/platform/Settings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class QMessageBox;
class QWidget;

namespace ostrel {

struct ConfigFile {
    // The sentence for a file set aside or left unread; nothing when the settings were read
    // or there was no file.
    static std::optional<std::string> notice(const IniSettings::Start& start, const std::filesystem::path& file);

    // Where a notice waits for a window: a start with none (for a command-line action) may
    // be the one that set the file aside.
    static constexpr std::string_view pendingKey = "settings.setAsideNotice";
    // The notice the next window shows: this start's, or one an earlier start left waiting.
    // A file set aside leaves its notice waiting until `shown`.
    static std::optional<std::string> noticeToShow(Settings& settings, const IniSettings::Start& start,
                                                   const std::filesystem::path& file);
    static void shown(Settings& settings);

    // The box that says `text`, made over `parent` (none: a window of its own).
    static QMessageBox* noticeBox(const std::string& text, QWidget* parent);
    // The widest path the box keeps on one line of its own, and the room it keeps beside it;
    // a longer path breaks after its separators.
    static constexpr int widestPathLine = 640;
    static constexpr int pathLineSlack = 8;
    // Shows `text` over `window`, which stays usable behind it.
    static void show(QWidget* window, const std::string& text);
};

}  // namespace ostrel
