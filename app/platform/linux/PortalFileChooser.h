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

class QDBusMessage;

namespace ostrel {

class PortalFileChooser final : public QObject, public FileChooser {
    Q_OBJECT
public:
    // `parentWindow`: the portal's name of the window the panel belongs to ("x11:1a00003"),
    // empty when there is none; the default names the window with the keyboard under X11.
    PortalFileChooser(FileChooser& fallback, QDBusConnection bus = QDBusConnection::sessionBus(),
                      std::function<QString()> parentWindow = {});
    ~PortalFileChooser() override;

    // The choose… forms wait for nothing: they are the fallback's.
    std::optional<std::filesystem::path> chooseSaveFile(const std::string& name, const std::string& extension) override;
    std::optional<std::filesystem::path> chooseSaveLocation(const SaveRequest& request) override;
    std::optional<std::filesystem::path> chooseNewFolder(const NewFolder& request) override;
    std::optional<std::filesystem::path> chooseOpenFile(const OpenRequest& request) override;

    void askSaveLocation(const SaveRequest& request, Answer answer) override;
    void askNewFolder(const NewFolder& request, Answer answer) override;
    void askOpenFile(const OpenRequest& request, Answer answer) override;

    // Whether a panel of the portal's is open; a question asked meanwhile is dropped.
    bool isAsking() const { return pending_ != nullptr; }

    // The folder Export All writes into, from the one the user picked: an empty folder is it,
    // any other gets a new folder of the proposed name inside, so that the files never mix
    // with what the user keeps there.
    static std::filesystem::path newFolderIn(const std::filesystem::path& picked, const std::string& proposedName);

    // The name the portal gives a window of Qt's X11 platform.
    static QString x11ParentWindow();

private slots:
    void responded(const QDBusMessage& response);

private:
    struct Pending;
    // `interpret` turns the chosen path into the answer; `fallback` asks the fallback chooser.
    void ask(const QString& method, const QString& title, QVariantMap options, Answer answer,
             std::function<std::optional<std::filesystem::path>(std::filesystem::path)> interpret,
             std::function<void(Answer)> fallback);
    void fallBack();
    void finish(std::optional<std::filesystem::path> chosen);

    FileChooser& fallback_;
    QDBusConnection bus_;
    std::function<QString()> parentWindow_;
    std::unique_ptr<Pending> pending_;
    unsigned next_ = 0;
};

}  // namespace ostrel
