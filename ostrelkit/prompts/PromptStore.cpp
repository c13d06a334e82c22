/*
 * Keeps a list of saved prompts in one JSON file, turning it to and from bytes. read gives a list
 * or marks the file unusable; setAside then has to move the file away before save, because save
 * replaces whatever file stands at the path. encode and decode do no file access, and decode
 * accepts a list only as a whole. The object holds nothing but the path, so each call works from
 * the file as it is then, and two writers are not merged: the last save wins.
 */
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/base/JsonMembers.h"

#include "ostrelkit/platform/ApplicationDataFolder.h"
#include "ostrelkit/base/IsoDate.h"
#include "ostrelkit/prompts/PromptStoreError.h"
#include "ostrelkit/platform/WholeFile.h"
#include "ostrelkit/platform/FileDescriptor.h"
#include "ostrelkit/platform/LeftoverTemporaries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace ostrel {
namespace {

using Json = nlohmann::json;

std::string reason(int error) { return std::generic_category().message(error); }

// All six members must be present and must also parse; one failure rejects the prompt, with no
// default filled in for a missing kind or date.
std::optional<SavedPrompt> decodePrompt(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto id = stringMember(value, "id");
    const auto name = stringMember(value, "name");
    const auto text = stringMember(value, "text");
    const auto kind = stringMember(value, "kind");
    const auto created = stringMember(value, "created");
    const auto changed = stringMember(value, "changed");
    if (!id || !name || !text || !kind || !created || !changed)
        return std::nullopt;
    const auto uuid = Uuid::fromText(*id);
    const auto promptKind = promptKindFromRawValue(*kind);
    const auto createdDate = parseIsoDate(*created);
    const auto changedDate = parseIsoDate(*changed);
    if (!uuid || !promptKind || !createdDate || !changedDate)
        return std::nullopt;
    return SavedPrompt{*uuid, *name, *text, *promptKind, *createdDate, *changedDate};
}

// Writes all of `bytes` to a new file beside `path`, flushes it to the disk and puts it in
// place of `path`; the folder is flushed too so that the rename survives a crash.
void replaceAtomically(const std::filesystem::path& path, const std::string& bytes)
{
    const auto folder = path.parent_path();
    const std::string prefix = "." + path.filename().string() + ".";
    // What a save killed midway left behind.
    LeftoverTemporaries::remove(folder, prefix);
    // The temporary sits in the target's own folder because rename cannot cross file systems.
    // mkostemp overwrites the XXXXXX in place, so this string then holds the real name that is
    // used for the rename or the clean-up.
    std::string temporary = (folder / (prefix + "XXXXXX")).string();
    const FileDescriptor file{mkostemp(temporary.data(), O_CLOEXEC)};
    if (file.fd < 0)
        throw PromptStoreError(PromptStoreError::Operation::save, path, reason(errno));
    // The error code is passed by value, so the unlink here cannot overwrite the errno that the
    // message reports.
    auto fail = [&](int error) {
        unlink(temporary.c_str());
        throw PromptStoreError(PromptStoreError::Operation::save, path, reason(error));
    };
    for (size_t written = 0; written < bytes.size();) {
        // write may take fewer bytes than asked, so the loop goes on from the count reached; a
        // call interrupted by a signal is simply repeated.
        const ssize_t n = write(file.fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename. In the other order a crash could leave the
    // final name on an empty or partial file.
    if (fsync(file.fd) != 0)
        fail(errno);
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        fail(errno);
    // By now the new file is in place, so a failure to open or flush the folder is not reported as
    // a failed save.
    const FileDescriptor directory{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (directory.fd >= 0)
        fsync(directory.fd);
}

// Moves `from` to `to` unless something already has that name.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link cannot replace an existing name either.
    if (link(from.c_str(), to.c_str()) != 0)
        return errno;
    // Both names now point to the same file. If the old one cannot be removed, the new one is
    // taken away again, so a failure leaves the file under its old name.
    if (unlink(from.c_str()) != 0) {
        const int error = errno;
        unlink(to.c_str());
        return error;
    }
    return 0;
}

}  // namespace

PromptStore PromptStore::standard(const Environment& environment)
{
    const auto folder = applicationDataFolder(environment);
    return inFolder(folder ? *folder : std::filesystem::temp_directory_path() / "org.ostrel.Ostrel");
}

PromptStore PromptStore::inFolder(const std::filesystem::path& folder)
{
    return PromptStore(folder / fileName);
}

std::string PromptStore::encode(const std::vector<SavedPrompt>& prompts)
{
    Json list = Json::array();
    for (const SavedPrompt& prompt : prompts)
        list.push_back(Json{{"id", prompt.id.text()},
                            {"name", prompt.name},
                            {"text", prompt.text},
                            {"kind", rawValue(prompt.kind)},
                            {"created", isoDateText(prompt.created)},
                            {"changed", isoDateText(prompt.changed)}});
    // nlohmann::json keeps object keys sorted.
    return Json{{"version", 1}, {"prompts", std::move(list)}}.dump(2) + "\n";
}

std::optional<std::vector<SavedPrompt>> PromptStore::decode(std::string_view bytes)
{
    // With exceptions turned off, malformed input comes back as a discarded value.
    const Json value = Json::parse(bytes, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    const auto version = value.find("version");
    if (version == value.end() || !version->is_number_integer())
        return std::nullopt;
    // A file of a newer format is not ours to read; older numbers read as version 1.
    if (version->is_number_unsigned() ? version->get<uint64_t>() >= 2 : version->get<int64_t>() >= 2)
        return std::nullopt;
    const auto list = value.find("prompts");
    if (list == value.end() || !list->is_array())
        return std::nullopt;
    std::vector<SavedPrompt> prompts;
    for (const Json& element : *list) {
        auto prompt = decodePrompt(element);
        // Skipping one bad prompt would make it vanish at the next save, so it spoils the whole
        // list instead.
        if (!prompt)
            return std::nullopt;
        prompts.push_back(std::move(*prompt));
    }
    return prompts;
}

PromptStore::Contents PromptStore::read() const
{
    const WholeFile file = WholeFile::read(url_, sizeLimit);
    // A missing file is an empty list and not unusable, so a first save can follow without
    // setAside.
    if (file.outcome == WholeFile::Outcome::missing)
        return {};
    // A FIFO, a device, a folder or a file too large is as unusable as one that is not JSON.
    if (file.outcome != WholeFile::Outcome::read)
        return {{}, true};
    auto prompts = decode(file.bytes);
    if (!prompts)
        return {{}, true};
    return {std::move(*prompts), false};
}

void PromptStore::save(const std::vector<SavedPrompt>& prompts) const
{
    std::error_code error;
    std::filesystem::create_directories(url_.parent_path(), error);
    if (error)
        throw PromptStoreError(PromptStoreError::Operation::save, url_, error.message());
    std::string bytes;
    try {
        // dump throws when a string is not valid UTF-8. Encoding comes before the file is touched,
        // so the old file stays as it was.
        bytes = encode(prompts);
    } catch (const Json::exception&) {
        throw PromptStoreError(PromptStoreError::Operation::save, url_, "a name or text is not valid UTF-8");
    }
    replaceAtomically(url_, bytes);
}

std::optional<std::filesystem::path> PromptStore::setAside(Date now) const
{
    // The fraction is dropped: 1700000000.9 gives "MyPrompts.unreadable-1700000000.json". A second
    // file set aside within the same second meets that name and ends in the exception below.
    const auto seconds = static_cast<int64_t>(std::trunc(now.unixSeconds));
    const auto target =
        url_.parent_path() / (url_.stem().string() + ".unreadable-" + std::to_string(seconds) + ".json");
    const int error = renameWithoutReplacing(url_, target);
    if (error == ENOENT) {
        // Confirms that the file itself is gone. lstat does not follow links, so a dangling
        // symbolic link still counts as present, and the ENOENT is then thrown as an error.
        struct stat status{};
        if (lstat(url_.c_str(), &status) != 0 && errno == ENOENT)
            return std::nullopt;  // nothing left to keep
    }
    if (error != 0)
        throw PromptStoreError(PromptStoreError::Operation::setAside, url_, reason(error));
    return target;
}

}  // namespace ostrel
