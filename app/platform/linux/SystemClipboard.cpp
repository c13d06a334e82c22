/*
 * Puts text on the desktop clipboard, marked for clipboard managers to leave out of their
 * histories, and reads back whatever text is there.
 */
#include "app/platform/linux/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ostrel {

void SystemClipboard::writeText(const std::string& text)
{
    auto* mime = new QMimeData;
    mime->setText(QString::fromStdString(text));
    // Clipboard managers skip transient entries and KDE's history skips secrets.
    mime->setData(QStringLiteral("org.nspasteboard.TransientType"), QByteArray());
    mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // The clipboard takes ownership of the mime object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

}  // namespace ostrel

namespace ostrel {

std::optional<std::string> SystemClipboard::readText() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // A clipboard holding only an image, say, gives nothing rather than an empty string.
    if (mime == nullptr || !mime->hasText())
        return std::nullopt;
    return mime->text().toStdString();
}

}  // namespace ostrel
