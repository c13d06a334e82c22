/*
 * Carries the list of schema gaps in an exception and joins their descriptions into its message.
 */
#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"

namespace ostrel {

// The base class is initialised before the member, so the text is made before the list is moved
// away.
UnsupportedSchemaError::UnsupportedSchemaError(std::vector<SchemaProblem> problems)
    : std::runtime_error(describe(problems)), problems_(std::move(problems))
{
}

std::string UnsupportedSchemaError::describe(const std::vector<SchemaProblem>& problems)
{
    std::string text = "Unsupported Messages database \u2014 missing ";
    for (size_t i = 0; i < problems.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += problems[i].description();
    }
    return text;
}

}  // namespace ostrel
