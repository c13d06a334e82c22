#pragma once

// The contacts source on Linux: a vCard file of the user's. A readable regular file means
// contacts may be read; no file means they may not (conversations then show numbers).

#include "ostrelkit/platform/Environment.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Files of this size or more are refused rather than read into memory.
inline constexpr uint64_t contactsFileSizeLimit = 64ull * 1024 * 1024;

// The file named by OSTREL_CONTACTS (a leading "~" expanded) when that is set and not
// empty; otherwise $XDG_DATA_HOME/org.ostrel.Ostrel/contacts.vcf, with ~/.local/share
// when XDG_DATA_HOME is unset or not absolute. Empty when no home folder is known.
std::filesystem::path contactsFilePath(const Environment& environment);

// "~" and "~/…" in the home folder ($HOME, else the password database), "~name/…" in that
// user's; any other text, or a "~name" without such a user, as it is.
std::string expandTilde(std::string_view path, const Environment& environment);

// The bytes of a regular file smaller than contactsFileSizeLimit. The file is opened once
// and checked and read through that one descriptor, so it cannot be swapped in between;
// symbolic links are followed to their target, which must pass the same checks.
// Throws ContactsFileError.
std::vector<uint8_t> readContactsFile(const std::filesystem::path& path);

// Why the file at `path` gives no names, as the sentence that tells the user: it cannot be
// read as a contacts file (readContactsFile's refusal), or it holds no contact card. None
// when it holds at least one card.
std::optional<std::string> contactsFileProblem(const std::filesystem::path& path);

// Whether `path` opens for reading as a regular file.
bool isReadableContactsFile(const std::filesystem::path& path);

}  // namespace ostrel
