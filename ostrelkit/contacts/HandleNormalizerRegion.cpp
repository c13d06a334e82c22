#include "ostrelkit/contacts/HandleNormalizer.h"
#include "ostrelkit/base/Text.h"

#include <unicode/locid.h>

namespace ostrel::ContactsMap {

std::string currentRegion()
{
    // ICU's default locale follows LC_ALL, LC_MESSAGES and LANG; "C" has no country.
    const std::string country = uppercased(icu::Locale::getDefault().getCountry());
    if (country.size() == 2)
        return country;
    return std::string(defaultRegion);
}

}  // namespace ostrel::ContactsMap
