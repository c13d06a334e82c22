#pragma once

// What setup and the database screens need beyond the model: the clock, the access
// watcher, the illustrations, and the ways out to the desktop (links, the file manager,
// the clipboard, a relaunch). The entry installs one for the process; tests and the
// picture tool make their own.

#include <QString>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class FullDiskAccess;
class Scheduler;

// The illustrations, each made for the height the page grants; none: the room stays empty.
struct SetupScenes {
    std::function<QWidget*(int height)> welcome;
    std::function<QWidget*(int height, const std::optional<std::string>& choice)> ask;
    std::function<QWidget*(int height)> icloud;
    std::function<QWidget*(int height, bool open, bool parallax)> lock;
    std::function<QWidget*(int height, bool parallax)> empty;
    // Shows a new answer on a picture `ask` made; none: the picture keeps its first answer.
    std::function<void(QWidget* scene, const std::optional<std::string>& choice)> askChoice;

    // The paper scenes, moving on `scheduler`'s clock; `drip` sounds when the lock opens.
    static SetupScenes paper(Scheduler& scheduler, std::function<void()> drip = {});
};

struct SetupServices {
    Scheduler& scheduler;
    FullDiskAccess& access;
    SetupScenes scenes;
    // Arranges a relaunch and quits; none: the button does nothing.
    std::function<void()> relaunch;
    // Opens the help article on access; none: the link does nothing yet.
    std::function<void()> learnMore;
    // The desktop's ways out; none: the defaults below.
    std::function<void(const QUrl& url)> openUrl;
    std::function<void(const std::filesystem::path& file)> showFile;
    // A plain-text clipboard write (no transient marker) and what the clipboard holds.
    std::function<void(const QString& text)> writeClipboard;
    std::function<std::optional<QString>()> readClipboard;

    void open(const QUrl& url) const;
    void show(const std::filesystem::path& file) const;
    // Writes `text`; true when the clipboard holds it afterwards.
    bool copy(const QString& text) const;

    static SetupServices* installed();
    static void install(SetupServices* services);
};

// Replaces the clipboard with `text` alone; true when the clipboard holds it afterwards.
bool copyPlainText(const QString& text);
// Reveals `file` in the file manager (FileManager1 ShowItems), else opens its folder.
void showFileInFolder(const std::filesystem::path& file);
// Makes `folder` (mode 0700) when it is missing; false when it is not there afterwards.
bool makePrivateFolder(const std::filesystem::path& folder);

}  // namespace ostrel
