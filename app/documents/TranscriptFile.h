#pragma once

// The open conversation's transcript as a plain-text file handed to another application by
// dragging: written at drag start into a fresh subfolder of the user's private drag folder,
// removed again once the receiver has had time to copy it.

#include "app/platform/Scheduler.h"
#include "ostrelkit/platform/Environment.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace ostrel {

struct TranscriptFile {
    std::string name;  // the file name with its extension
    std::string text;  // the file's content, UTF-8

    // How long a written file waits for its receiver before it is removed.
    static constexpr std::chrono::seconds removeAfter{600};
    static constexpr std::string_view folderName = "org.ostrel.Ostrel drag";

    // The drag folder: in $XDG_RUNTIME_DIR, else a folder of this user's under the
    // temporary directory.
    static std::filesystem::path folder(const Environment& environment = Environment::process());

    // Writes the text into a new subfolder (made 0700, the file 0600) and has `scheduler`
    // remove that subfolder after `delay`; the file's path. Throws a kit error whose
    // sentence says why when the drag folder is not this user's private folder (a link, a
    // folder of another user or one others may enter) or the file cannot be written.
    std::filesystem::path write(Scheduler& scheduler, Scheduler::Duration delay = removeAfter,
                                const Environment& environment = Environment::process()) const;

    // Deletes the drag folder and everything in it, ignoring every error; once at launch.
    static void removeAll(const Environment& environment = Environment::process());

    bool operator==(const TranscriptFile&) const = default;
};

}  // namespace ostrel
