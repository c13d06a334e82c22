#pragma once

// The desktop's own file chooser (org.freedesktop.portal.FileChooser on the session bus): the
// panels every other application of the desktop shows, with its bookmarks and recent places,
// and the only way to the user's files from inside a sandbox. The portal answers over the
// bus, so the questions are asked in their ask… forms and answered in a callback; where no
// portal answers, or it fails, the fallback chooser (Qt's own dialog) asks instead.

#include "app/platform/FileChooser.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QDBusMessage;
class QWindow;

namespace ostrel {

class WaylandGlobals;

class PortalFileChooser final : public QObject, public FileChooser {
    Q_OBJECT
public:
    // The window a panel belongs to, in the portal's form ("x11:1a00003", "wayland:HANDLE"),
    // empty when there is none; `keeps` keeps the name good while the panel is open.
    struct ParentWindow {
        QString name;
        std::shared_ptr<void> keeps;
    };

    // `parentWindow` names the window the panel belongs to; the default names the window with
    // the keyboard (desktopParentWindow).
    PortalFileChooser(FileChooser& fallback, QDBusConnection bus = QDBusConnection::sessionBus(),
                      std::function<ParentWindow()> parentWindow = {});
    ~PortalFileChooser() override;

    // The choose… forms wait for nothing: they are the fallback's.
    std::optional<std::filesystem::path> chooseSaveFile(const std::string& name, const std::string& extension) override;
    std::optional<std::filesystem::path> chooseSaveLocation(const SaveRequest& request) override;
    std::optional<std::filesystem::path> chooseNewFolder(const NewFolder& request) override;
    std::optional<std::filesystem::path> chooseOpenFile(const OpenRequest& request) override;

    void askSaveLocation(const SaveRequest& request, Answer answer) override;
    void askNewFolder(const NewFolder& request, Answer answer) override;
    void askOpenFile(const OpenRequest& request, Answer answer) override;

    // Whether a panel of the portal's is open. A question asked meanwhile takes its place: the
    // open panel is closed and its question never answered.
    bool isAsking() const { return pending_ != nullptr; }

    // The folder Export All writes into, from the one the user picked: an empty folder is it,
    // any other gets a new folder of the proposed name inside, so that the files never mix
    // with what the user keeps there.
    static std::filesystem::path newFolderIn(const std::filesystem::path& picked, const std::string& proposedName);

    // The window with the keyboard, else one of ours on screen, as the portal names it: its
    // X11 window id, or under Wayland the handle the compositor exports it by; nothing where
    // the compositor exports none.
    ParentWindow desktopParentWindow();
    // The window desktopParentWindow names.
    static QWindow* parentCandidate();

private slots:
    void responded(const QDBusMessage& response);

private:
    struct Pending;
    // `interpret` turns the chosen path into the answer; `fallback` asks the fallback chooser.
    void ask(const QString& method, const QString& title, QVariantMap options, Answer answer,
             std::function<std::optional<std::filesystem::path>(std::filesystem::path)> interpret,
             std::function<void(Answer)> fallback);
    // Closes the open panel, whose question is never answered.
    void closePanel();
    void fallBack();
    void finish(std::optional<std::filesystem::path> chosen);

    FileChooser& fallback_;
    QDBusConnection bus_;
    std::function<ParentWindow()> parentWindow_;
    std::shared_ptr<WaylandGlobals> wayland_;
    bool askedWayland_ = false;
    std::unique_ptr<Pending> pending_;
    unsigned next_ = 0;
};

}  // namespace ostrel
