#include "app/shell/ConfigFile.h"

#include <QFile>
#include <QSettings>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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

// Writes the whole of `bytes` under a name of its own in the same folder and syncs it, so
// that the copy's final name is only ever given to a complete file.
std::optional<std::filesystem::path> writeScratch(const std::filesystem::path& beside, const QByteArray& bytes)
{
    std::filesystem::path scratch = beside;
    scratch += ".copying-" + std::to_string(::getpid());
    const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::nullopt;
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    bool written = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            written = false;
            break;
        }
        at += n;
        left -= n;
    }
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(scratch.c_str());
        return std::nullopt;
    }
    return scratch;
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
    const std::optional<std::filesystem::path> scratch = writeScratch(file, bytes);
    if (!scratch)
        return std::nullopt;
    std::optional<std::filesystem::path> kept;
    for (int n = 1; n < 1000 && !kept; ++n) {
        std::filesystem::path copy = file;
        copy += n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
        // A hard link never replaces a name that exists, so an older copy is never lost.
        if (::link(scratch->c_str(), copy.c_str()) == 0)
            kept = copy;
        else if (errno != EEXIST)
            break;
    }
    ::unlink(scratch->c_str());
    return kept;
}

}  // namespace ostrel
