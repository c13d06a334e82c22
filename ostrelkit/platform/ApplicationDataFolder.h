#pragma once

// The folders of the user that the kit reads and writes under.

#include "ostrelkit/platform/Environment.h"

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel {

// A user's home folder: for the current user (no name) $HOME when set, else the password
// database's entry; for a named user, that user's entry. Nothing when none is known.
std::optional<std::string> homeFolder(const Environment& environment, const char* user = nullptr);

// $XDG_DATA_HOME/org.ostrel.Ostrel (an absolute XDG_DATA_HOME only), else
// ~/.local/share/org.ostrel.Ostrel; nothing when there is no home folder either.
std::optional<std::filesystem::path> applicationDataFolder(const Environment& environment);

}  // namespace ostrel
