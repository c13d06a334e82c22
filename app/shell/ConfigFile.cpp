#include "app/shell/ConfigFile.h"

#include <QFile>
#include <QSettings>

#include <system_error>

namespace ostrel {

namespace {

// Bytes that no settings writer makes: NUL, other control characters, or text that is
// not UTF-8.
bool looksDamaged(const QByteArray& bytes)
{
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x20 && value != '\n' && value != '\r' && value != '\t')
            return true;
    }
    return QString::fromUtf8(bytes).toUtf8() != bytes;
}

}  // namespace

std::optional<std::filesystem::path> ConfigFile::keepDamagedCopy(const std::filesystem::path& file)
{
    QFile input(QString::fromStdString(file.string()));
    if (!input.exists() || !input.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = input.readAll();
    const QSettings reader(input.fileName(), QSettings::IniFormat);
    if (reader.status() != QSettings::FormatError && !looksDamaged(bytes))
        return std::nullopt;
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path copy = file;
        copy += n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
        std::error_code error;
        if (std::filesystem::exists(copy, error))
            continue;
        if (std::filesystem::copy_file(file, copy, error))
            return copy;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace ostrel
