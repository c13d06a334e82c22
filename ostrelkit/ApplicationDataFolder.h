#pragma once

#include <filesystem>
#include <optional>

namespace ostrel {

// $XDG_DATA_HOME/org.ostrel.Ostrel (an absolute XDG_DATA_HOME only), else
// ~/.local/share/org.ostrel.Ostrel; nothing when there is no home folder either.
std::optional<std::filesystem::path> applicationDataFolder();

}  // namespace ostrel
