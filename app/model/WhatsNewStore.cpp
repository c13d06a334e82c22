/*
 * Compares the stored version with the current one by walking both texts together, digit runs by
 * value and other characters by byte.
 */
#include "app/model/WhatsNewStore.h"

#include <cctype>

namespace ostrel {

bool WhatsNewStore::isDue(bool welcomeCompleted) const
{
    if (!welcomeCompleted)
        return false;
    const std::optional<std::string> seen = defaults.string(seenVersionKey);
    return !seen || compareVersions(*seen, currentVersion) < 0;
}

int WhatsNewStore::compareVersions(std::string_view a, std::string_view b)
{
    size_t i = 0;
    size_t j = 0;
    // The cast matters: std::isdigit is undefined for a negative char.
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t ei = i;
            size_t ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            std::string_view na = a.substr(i, ei - i);
            std::string_view nb = b.substr(j, ej - j);
            // With leading zeros gone, down to one digit, the longer run is the larger number: 10
            // beats 9 by length. Nothing is converted to an integer, so a long run cannot
            // overflow.
            while (na.size() > 1 && na.front() == '0')
                na.remove_prefix(1);
            while (nb.size() > 1 && nb.front() == '0')
                nb.remove_prefix(1);
            if (na.size() != nb.size())
                return na.size() < nb.size() ? -1 : 1;
            if (const int c = na.compare(nb); c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
            ++i;
            ++j;
        }
    }
    if (i == a.size() && j == b.size())
        return 0;
    // The text that ends first is the lower one: "1.1" comes before "1.1.0".
    return i == a.size() ? -1 : 1;
}

}  // namespace ostrel
