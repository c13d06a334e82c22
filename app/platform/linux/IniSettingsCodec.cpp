#include "app/platform/linux/IniSettings.h"

#include "ostrelkit/platform/FileDescriptor.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>

// Qt reads and writes its INI format only through a file of its own choosing: that file
// lives in a private folder made for the one call, so that Qt's cache of files it has read
// never answers for another. The folder is made under the temporary directory, else (that
// one full or not writable) beside the settings, where the settings are written anyway.

namespace ostrel {
namespace {

// Runs `use` with the name of a file in a new private folder, first under the temporary
// directory, then beside `settings`; the first answer that is not a failure.
template <class Answer>
Answer inScratchFolder(const std::filesystem::path& settings, const std::function<Answer(const QString&)>& use,
                       const std::function<bool(const Answer&)>& failed)
{
    const QString places[] = {
        QDir::tempPath() + QStringLiteral("/org.ostrel.Ostrel-settings-XXXXXX"),
        QString::fromStdString(settings.string() + ".scratch-XXXXXX"),
    };
    Answer answer{};
    for (const QString& place : places) {
        const QTemporaryDir folder(place);
        if (!folder.isValid())
            continue;
        answer = use(folder.filePath(QStringLiteral("settings.conf")));
        if (!failed(answer))
            break;
    }
    return answer;
}

}  // namespace

IniSettings::Decoded IniSettings::decode(const std::string& bytes, const std::filesystem::path& settings)
{
    if (bytes.empty())
        return {Decoded::Outcome::read, {}, 0};
    const Decoded failure{Decoded::Outcome::failed, {}, EIO};
    const auto decodeAt = [&bytes](const QString& name) -> Decoded {
        {
            const FileDescriptor file{
                ::open(name.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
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
    };
    const Decoded decoded = inScratchFolder<Decoded>(
        settings, decodeAt,
        [](const Decoded& answer) { return answer.outcome == Decoded::Outcome::failed; });
    // No folder could be made at all.
    if (decoded.outcome == Decoded::Outcome::failed && decoded.error == 0)
        return failure;
    return decoded;
}

std::optional<std::string> IniSettings::encode(const Values& values, uint64_t limit,
                                               const std::filesystem::path& settings, bool* tooLarge)
{
    if (values.empty())
        return std::string();
    return inScratchFolder<std::optional<std::string>>(
        settings,
        [&](const QString& name) -> std::optional<std::string> {
            {
                QSettings writer(name, QSettings::IniFormat);
                for (const auto& [key, value] : values)
                    writer.setValue(key, value);
                writer.sync();
                if (writer.status() != QSettings::NoError)
                    return std::nullopt;
            }
            WholeFile written = WholeFile::read(name.toLocal8Bit().constData(), limit);
            if (written.outcome == WholeFile::Outcome::tooLarge && tooLarge != nullptr)
                *tooLarge = true;
            if (written.outcome != WholeFile::Outcome::read)
                return std::nullopt;
            return std::move(written.bytes);
        },
        // Written whole, settings too large are too large anywhere.
        [tooLarge](const std::optional<std::string>& answer) {
            return !answer.has_value() && (tooLarge == nullptr || !*tooLarge);
        });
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
