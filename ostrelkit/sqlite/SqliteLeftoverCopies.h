#pragma once

// The copies of a database that earlier versions of Ostrel read from the temporary folder.

#include <string_view>

namespace ostrel {

// Earlier versions read a database whose chat.db-shm they could not lock from a copy of it
// and its log in a folder of the temporary folder, removed only when the connection
// closed: a process that was killed or ended early left the user's messages there.
struct SqliteLeftoverCopies {
    SqliteLeftoverCopies() = delete;

    // The folders' names, before mkdtemp's six letters and digits.
    static constexpr std::string_view prefix = "org.ostrel.Ostrel copy-";

    // Removes this user's from the temporary folder and from /tmp, at a program's start.
    static void remove();
};

}  // namespace ostrel
