#pragma once

// The built-in prompt library.

#include "ostrelkit/prompts/Prompt.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

// The built-in prompts. The installed resource "OstrelPrompts.json" replaces the
// compiled-in list as a whole when it can be read and holds at least one prompt.
struct PromptLibrary {
    std::vector<Prompt> prompts;

    static constexpr std::string_view resourceName = "OstrelPrompts.json";

    // The six compiled-in prompts, in display order.
    static const std::vector<Prompt>& builtin();
    // The library of the installed resource folder, loaded once per process.
    static const PromptLibrary& shared();
    // The resource in `resourceFolder`, or the compiled-in list when it is missing,
    // unreadable, malformed, has one bad prompt or none at all. Nothing is reported.
    static PromptLibrary load(const std::filesystem::path& resourceFolder);
    // The prompts of a resource's bytes, or nothing when they are not a usable library.
    static std::optional<std::vector<Prompt>> decode(std::string_view json);
    // <prefix>/share/ostrel beside the running executable's <prefix>/bin.
    static std::filesystem::path installedResourceFolder();

    bool operator==(const PromptLibrary&) const = default;
};

}  // namespace ostrel
