#pragma once

// Handles (phone numbers, e-mail addresses, other identifiers) brought to one comparable
// key, so that a Messages handle can be matched to a contact:
// - a phone number becomes "+" followed by its calling code and national digits;
// - an e-mail address (anything holding "@") becomes lower case;
// - anything else stays as it is.
// Keys are kept in NFC, the form every map keyed by text uses.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Normalizes handles, reading national phone numbers in `region` (two letters, e.g. "GB").
struct HandleNormalizer {
    std::string region;

    std::string operator()(std::string_view handle) const;
};

namespace ContactsMap {

inline constexpr std::string_view defaultRegion = "US";

// The region national numbers are read in: the country of the default locale, else "US".
std::string currentRegion();

// The "+" form of a phone number, or nothing when the text is not taken for one (it holds
// "@" or has fewer than seven digits).
std::optional<std::string> normalizePhone(std::string_view raw, std::string_view regionCode);

// The key of an e-mail address: its full lower case, in NFC.
std::string emailKey(std::string_view address);

// The same as `HandleNormalizer{defaultRegion}(handle)`.
std::string normalizeHandle(std::string_view handle, std::string_view regionCode);

// Region code to calling code digits ("GB" → "44"), built once.
const std::map<std::string, std::string>& callingCodes();

// The known calling code a "+" number begins with; shorter codes win ("+1…" → "1").
std::optional<std::string> callingCode(std::string_view e164);

struct NamesAndContactIDs {
    std::map<std::string, std::string> names;
    std::map<std::string, std::string> contactIDs;
};

// Gives each handle without a contact of its own the one contact whose number ends in the
// same nine digits under another calling code (a number saved in national form and read in
// the user's region although it belongs to another country). Ambiguous matches are skipped.
NamesAndContactIDs withNationalFallback(std::map<std::string, std::string> names,
                                        std::map<std::string, std::string> contactIDs,
                                        const std::vector<std::string>& handles);

struct Resolution {
    std::map<int64_t, std::string> resolved;  // one entry for every handle row given
    int matched = 0;                          // how many of them got a contact's name
};

// A display label for every handle row: the contact's name when its normalized label has
// one (directly or through the national fallback), else the label as stored.
Resolution resolve(const std::map<int64_t, std::string>& handleLabels,
                   const std::map<std::string, std::string>& contacts, std::string_view region);

}  // namespace ContactsMap
}  // namespace ostrel
