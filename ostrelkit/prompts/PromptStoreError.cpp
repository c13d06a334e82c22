/*
 * Builds the whole message up front, as in "The prompts file /a/b.json could not be saved:
 * Permission denied."; the reason is passed without its full stop.
 */
#include "ostrelkit/prompts/PromptStoreError.h"

namespace ostrel {

PromptStoreError::PromptStoreError(Operation operation, const std::filesystem::path& path, const std::string& reason)
    : std::runtime_error("The prompts file " + path.string() +
                         (operation == Operation::save ? " could not be saved: " : " could not be set aside: ") +
                         reason + "."),
      operation_(operation)
{
}

}  // namespace ostrel
