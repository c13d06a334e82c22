#pragma once

// The file of the user's saved prompts, read and written.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/platform/Environment.h"
#include "ostrelkit/prompts/SavedPrompt.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The file of the user's saved prompts: {"prompts": [...], "version": 1}, pretty-printed
// with sorted keys and ISO 8601 dates in whole seconds. Every save replaces the file
// atomically, so a reader never sees half of one.
class PromptStore {
public:
    static constexpr std::string_view fileName = "MyPrompts.json";
    // A file this large or larger is not read but set aside as unusable. The list is made
    // by hand, a prompt at a time, each at most 4000 characters: a thousand prompts of
    // that length in four-byte characters stay under it.
    static constexpr uint64_t sizeLimit = 16ull * 1024 * 1024;

    explicit PromptStore(std::filesystem::path url) : url_(std::move(url)) {}

    // $XDG_DATA_HOME/org.ostrel.Ostrel/MyPrompts.json (~/.local/share/… by default; the
    // temporary directory when there is no home at all).
    static PromptStore standard(const Environment& environment);
    // MyPrompts.json in the given folder.
    static PromptStore inFolder(const std::filesystem::path& folder);

    const std::filesystem::path& url() const { return url_; }

    struct Contents {
        std::vector<SavedPrompt> prompts;
        // The file exists but could not be used (unreadable, not JSON, a newer version, a
        // bad prompt): it must be set aside before anything is written in its place.
        bool unusable = false;
    };
    Contents read() const;

    // Writes the list as version 1; throws PromptStoreError.
    void save(const std::vector<SavedPrompt>& prompts) const;
    // Renames the file to "MyPrompts.unreadable-<epoch seconds>.json" beside it, never
    // replacing a file of that name. Gives the new path, or nothing when there was no file;
    // throws PromptStoreError when the rename fails.
    std::optional<std::filesystem::path> setAside(Date now) const;

    static std::string encode(const std::vector<SavedPrompt>& prompts);
    // The prompts of a file's bytes, or nothing when they are unusable.
    static std::optional<std::vector<SavedPrompt>> decode(std::string_view bytes);

private:
    std::filesystem::path url_;
};

}  // namespace ostrel
