#pragma once

// What screen readers hear of Quick Copy's results while the keyboard stays in the search
// field: the number of conversations a search found and the row the highlight rests on. (A
// move of the highlight is heard through the list's focus, not through a notice.)

#include <optional>
#include <string>

namespace ostrel {

struct QuickCopySpoken {
    // The list as a reader last heard it, or as it is now.
    struct List {
        std::string searched;  // the search the rows are for
        int rows = 0;
        std::string highlighted;  // the highlighted row's spoken label; empty with none
        std::string empty;        // what the list says when it has no rows
    };

    // What to say after the list went from `before` to `after`: a new search (or a new number
    // of rows) says the count and the highlighted row, "3 conversations, Ann Lee, …"; a moved
    // highlight says nothing here (the row reached takes the focus); a list without rows says
    // its own sentence. Nothing when a reader would hear nothing new.
    // The count is SpokenText::conversations, as the sidebar's search says it.
    static std::optional<std::string> change(const List& before, const List& after);
};

}  // namespace ostrel
