/*
 * Removes locale variables that are set but empty from the process environment, checking a fixed
 * list of names.
 */
#include "ostrelkit/platform/LocaleVariables.h"

#include <cstdlib>

namespace ostrel {

void dropEmptyLocaleVariables()
{
    static constexpr const char* names[] = {
        "LC_ALL",     "LC_ADDRESS", "LC_COLLATE",  "LC_CTYPE",     "LC_IDENTIFICATION", "LC_MEASUREMENT", "LC_MESSAGES",
        "LC_MONETARY", "LC_NAME",   "LC_NUMERIC",  "LC_PAPER",     "LC_TELEPHONE",      "LC_TIME",        "LANG",
        "LANGUAGE",
    };
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // getenv gives null for an unset name, so that test must precede the dereference.
        if (value != nullptr && *value == '\0')
            ::unsetenv(name);
    }
}

}  // namespace ostrel
