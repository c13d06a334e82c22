#pragma once

// Why a dragged transcript file could not be written; what() is the sentence for the user.

#include <stdexcept>
#include <string>

namespace ostrel {

class DragFolderError : public std::runtime_error {
public:
    explicit DragFolderError(const std::string& sentence) : std::runtime_error(sentence) {}
};

}  // namespace ostrel
