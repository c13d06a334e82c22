#include "app/shell/ConfigFile.h"

#include "app/platform/linux/IniSettings.h"
#include "ostrelkit/platform/WholeFile.h"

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

// Gives `from` the first free name of "<file>.damaged", "<file>.damaged-2", …; a hard link
// never replaces a name that exists, so an older copy is never lost. A link to a link, a
// FIFO or a device is to that entry itself: nothing is followed or opened.
std::optional<std::filesystem::path> linkAside(const std::filesystem::path& file, const std::filesystem::path& from)
{
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path copy = file;
        copy += n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
        if (::link(from.c_str(), copy.c_str()) == 0)
            return copy;
        if (errno != EEXIST)
            break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> ConfigFile::keepDamagedCopy(const std::filesystem::path& file)
{
    const WholeFile whole = WholeFile::read(file, IniSettings::sizeLimit);
    if (whole.outcome == WholeFile::Outcome::missing)
        return std::nullopt;
    if (whole.outcome != WholeFile::Outcome::read) {
        // Not a file that could be read as settings (a FIFO, a device, a folder, a file too
        // large, one that cannot be opened): it is moved aside whole, so that the settings
        // start from their defaults and the next write makes a new file in its place.
        const std::optional<std::filesystem::path> kept = linkAside(file, file);
        if (kept)
            ::unlink(file.c_str());
        return kept;
    }
    const QByteArray bytes(whole.bytes.data(), static_cast<qsizetype>(whole.bytes.size()));
    const QSettings reader(QString::fromStdString(file.string()), QSettings::IniFormat);
    if (reader.status() != QSettings::FormatError && !looksDamaged(bytes))
        return std::nullopt;
    const std::optional<std::filesystem::path> scratch = writeScratch(file, bytes);
    if (!scratch)
        return std::nullopt;
    const std::optional<std::filesystem::path> kept = linkAside(file, *scratch);
    ::unlink(scratch->c_str());
    return kept;
}

}  // namespace ostrel
