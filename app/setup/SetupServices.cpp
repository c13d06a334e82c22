/*
 * Carries setup's requests out to the desktop. Each SetupServices method prefers the function its
 * owner put in and otherwise falls back to Qt or to the free functions below, which is how a
 * caller can replace the real desktop. The installed instance is a plain process-wide pointer.
 */
#include "app/setup/SetupServices.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QGuiApplication>

#include <sys/stat.h>

#include <system_error>

namespace ostrel {

namespace {

// Returned by reference so that install() can write through it; it is null until then.
SetupServices*& current()
{
    static SetupServices* services = nullptr;
    return services;
}

}  // namespace

SetupServices* SetupServices::installed()
{
    return current();
}

void SetupServices::install(SetupServices* services)
{
    // The pointer is not owned: the previous object is not deleted, and the new one must live
    // until it is replaced.
    current() = services;
}

void SetupServices::open(const QUrl& url) const
{
    if (openUrl)
        openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

void SetupServices::show(const std::filesystem::path& file) const
{
    if (showFile)
        showFile(file);
    else
        showFileInFolder(file);
}

bool SetupServices::copy(const QString& text) const
{
    if (writeClipboard) {
        writeClipboard(text);
        // Without a reader the write cannot be confirmed and the result is false; a reader that
        // returns no value also compares unequal.
        return readClipboard && readClipboard() == text;
    }
    return copyPlainText(text);
}

bool copyPlainText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Once cleared, an equal text left from an earlier copy cannot pass for the new one in the
    // read-back.
    clipboard->clear();
    clipboard->setText(text);
    // A compositor may refuse the write without saying so: only a read-back tells.
    return clipboard->text() == text;
}

void showFileInFolder(const std::filesystem::path& file)
{
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                      QStringLiteral("/org/freedesktop/FileManager1"),
                                                      QStringLiteral("org.freedesktop.FileManager1"),
                                                      QStringLiteral("ShowItems"));
    call << QStringList{uri} << QString();
    // Blocks the calling thread for up to 3000 ms. An error reply, as when no file manager offers
    // the service or the time runs out, leads to opening the parent folder, without selecting the
    // file.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
}

bool makePrivateFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    // An existing folder is accepted with the mode it has; only one made here is narrowed.
    if (std::filesystem::is_directory(folder, error))
        return true;
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;
    // The history is private: only its owner may look into the folder.
    ::chmod(folder.c_str(), 0700);
    return true;
}

}  // namespace ostrel
