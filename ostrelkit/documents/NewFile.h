#pragma once

// Writes a file under a name that must not exist yet: the bytes go to a hidden file in the
// destination folder first, then take their name in one step that refuses a taken name, so
// an existing item is never replaced and no half-written file ever carries the name.

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel {

struct NewFile {
    enum class Outcome { written, nameTaken, failed };

    struct Result {
        Outcome outcome = Outcome::failed;
        int error = 0;  // the system's error number when `failed`
    };

    // Writes `bytes` as `folder`/`name`. The hidden file is removed on every path.
    static Result write(const std::filesystem::path& folder, const std::string& name, std::string_view bytes);
};

}  // namespace ostrel
