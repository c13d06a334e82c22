#include "app/platform/linux/IniSettings.h"

#include "ostrelkit/platform/FileDescriptor.h"

#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>

// Qt reads and writes its INI format only through a file of its own choosing: these files
// live in a private folder under the temporary directory that goes with the call, never
// beside the user's file, and every call has a folder of its own, so that Qt's cache of
// files it has read never answers for another.

namespace ostrel {
namespace {

QString scratchName(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("settings.conf"));
}

}  // namespace

IniSettings::Decoded IniSettings::decode(const std::string& bytes)
{
    if (bytes.empty())
        return {Decoded::Outcome::read, {}, 0};
    const QTemporaryDir folder;
    if (!folder.isValid())
        return {Decoded::Outcome::failed, {}, errno != 0 ? errno : EIO};
    const QString name = scratchName(folder);
    {
        const FileDescriptor file{::open(name.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
        if (file.fd < 0)
            return {Decoded::Outcome::failed, {}, errno};
        if (const int error = FileDescriptor::writeAll(file.fd, bytes); error != 0)
            return {Decoded::Outcome::failed, {}, error};
    }
    const QSettings reader(name, QSettings::IniFormat);
    if (reader.status() == QSettings::FormatError)
        return {Decoded::Outcome::damaged, {}, 0};
    if (reader.status() != QSettings::NoError)
        return {Decoded::Outcome::failed, {}, EIO};
    Decoded decoded{Decoded::Outcome::read, {}, 0};
    for (const QString& key : reader.allKeys())
        decoded.values.emplace(key, reader.value(key));
    return decoded;
}

std::optional<std::string> IniSettings::encode(const Values& values, uint64_t limit)
{
    const QTemporaryDir folder;
    if (!folder.isValid())
        return std::nullopt;
    const QString name = scratchName(folder);
    {
        QSettings writer(name, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            writer.setValue(key, value);
        writer.sync();
        if (writer.status() != QSettings::NoError)
            return std::nullopt;
    }
    if (values.empty())
        return std::string();
    WholeFile written = WholeFile::read(name.toLocal8Bit().constData(), limit);
    if (written.outcome != WholeFile::Outcome::read)
        return std::nullopt;
    return std::move(written.bytes);
}

bool IniSettings::looksDamaged(const std::string& bytes)
{
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x20 && value != '\n' && value != '\r' && value != '\t')
            return true;
    }
    const QByteArray utf8 = QByteArray::fromStdString(bytes);
    return QString::fromUtf8(utf8).toUtf8() != utf8;
}

}  // namespace ostrel
