/*
 * Gives the contacts error its text, which the constructor copies into the string that
 * runtime_error keeps.
 */
#include "ostrelkit/contacts/ContactsError.h"

#include "ostrelkit/platform/PlatformTexts.h"

#include <string>

namespace ostrel::ContactsMap {

ContactsError::ContactsError(Code code) : std::runtime_error(std::string(description(code))), code_(code) {}

std::string_view ContactsError::description(Code code)
{
    // With no default label, compilers that check switches can report a new code left without a
    // case.
    switch (code) {
    case Code::accessDenied:
        break;
    }
    return platformText("Contacts access denied. Grant access in System Settings \u2192 Privacy & Security \u2192 Contacts.");
}

}  // namespace ostrel::ContactsMap
