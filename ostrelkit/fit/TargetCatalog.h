#pragma once

// The catalogue of AI targets the system prepares text for.

#include "ostrelkit/fit/ContextTarget.h"
#include "ostrelkit/base/Date.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

// The AI targets the system prepares text for. The installed resource
// "OstrelTargets.json" replaces the compiled-in catalogue as a whole when it can be read
// and holds at least one target.
struct TargetCatalog {
    std::vector<ContextTarget> targets;
    std::optional<Date> updated;  // start of the update day in the current time zone

    static constexpr std::string_view resourceName = "OstrelTargets.json";
    static constexpr std::string_view builtinUpdated = "2026-10-16";

    // The three compiled-in targets, in display order.
    static const std::vector<ContextTarget>& builtin();
    // The catalogue of the installed resource folder, loaded once per process.
    static const TargetCatalog& shared();
    // The resource in `resourceFolder`, or the compiled-in catalogue with its date when it
    // is missing, unreadable, malformed, has one bad target or plan, or no target at all.
    static TargetCatalog load(const std::filesystem::path& resourceFolder);
    // The catalogue of a resource's bytes, or nothing when they are not a usable catalogue
    // (an empty target list decodes; `load` refuses it).
    static std::optional<TargetCatalog> decode(std::string_view json);
    // "2026-10-16" as the start of that day in the process's default time zone; nothing
    // for anything but a four-digit year, two-digit month and two-digit day.
    static std::optional<Date> day(std::string_view text);

    // The first target with id "chatgpt", else the first target, else the first built-in one.
    const ContextTarget& defaultTarget() const;
    // The target with that id, or nothing.
    const ContextTarget* target(std::string_view id) const;

    bool operator==(const TargetCatalog&) const = default;
};

}  // namespace ostrel
