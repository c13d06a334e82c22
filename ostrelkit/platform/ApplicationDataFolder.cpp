/*
 * Works out the user's home folder and the data folder below it purely from the given environment,
 * without looking at the disk or creating anything.
 */
#include "ostrelkit/platform/ApplicationDataFolder.h"

namespace ostrel {

std::optional<std::string> homeFolder(const Environment& environment, const char* user)
{
    if (!user) {
        // An empty HOME counts as unset and falls back to the account's entry.
        if (auto home = environment.variable("HOME"); home && !home->empty())
            return home;
    }
    return environment.accountHome(user ? user : "");
}

std::optional<std::filesystem::path> applicationDataFolder(const Environment& environment)
{
    static constexpr const char* bundleIdentifier = "org.ostrel.Ostrel";
    // The leading slash test turns away empty values as well as relative ones.
    if (const auto xdg = environment.variable("XDG_DATA_HOME"); xdg && xdg->starts_with('/'))
        return std::filesystem::path(*xdg) / bundleIdentifier;
    if (const auto home = homeFolder(environment))
        return std::filesystem::path(*home) / ".local/share" / bundleIdentifier;
    return std::nullopt;
}

}  // namespace ostrel
