/*
 * Turns phone numbers and e-mail addresses into comparable keys, so differently written forms of
 * one handle can meet. normalizeHandle sorts a handle by its characters: an "@" leads to emailKey,
 * a colon or a letter keeps the text, and the rest is tried as a phone number. normalizePhone
 * reduces that to digits, then settles the international form by plus sign, exit code and finally
 * the region's calling code.
 */
#include "ostrelkit/contacts/HandleNormalizer.h"
#include "ostrelkit/base/Text.h"

#include <algorithm>

namespace ostrel {
namespace ContactsMap {
namespace {

// Drops the international exit code the region dials before a foreign number, or gives
// nothing when the digits do not start with one.
std::optional<std::string> withoutExitCode(std::string_view digits, std::string_view region)
{
    if (region == "AU" && digits.starts_with("0011"))
        return std::string(digits.substr(4));
    if (region == "JP" && digits.starts_with("010"))
        return std::string(digits.substr(3));
    // Bound to calling code 1 because elsewhere 011 can open a national number, as in Britain's
    // 0114 496 0000.
    if (digits.starts_with("011")) {
        const auto code = callingCodes().find(std::string(region));
        if (code != callingCodes().end() && code->second == "1")
            return std::string(digits.substr(3));
    }
    if (digits.starts_with("00"))
        return std::string(digits.substr(2));
    return std::nullopt;
}

// Drops the national trunk prefix that is dialled before a national number but is no part
// of it in the international form.
std::string withoutTrunkPrefix(std::string_view digits, std::string_view region)
{
    if (region == "IT" || region == "SM" || region == "VA")
        return std::string(digits);  // the leading 0 belongs to Italian numbers
    if (region == "HU")
        return std::string(digits.starts_with("06") ? digits.substr(2) : digits);
    // Only a full 11-digit number loses its 8: 8 912 345 67 89 gives 9123456789, while a ten-digit
    // one starting with 8 stays whole.
    if (region == "RU" || region == "KZ")
        return std::string(digits.size() == 11 && digits.starts_with('8') ? digits.substr(1) : digits);
    return std::string(digits.starts_with('0') ? digits.substr(1) : digits);
}

}  // namespace

std::optional<std::string> normalizePhone(std::string_view raw, std::string_view regionCode)
{
    if (raw.find('@') != std::string_view::npos)
        return std::nullopt;
    std::string digits;
    for (const std::string_view character : graphemes(raw)) {
        const auto value = wholeNumberValue(character);
        if (value && *value >= 0 && *value <= 9)
            digits.push_back(static_cast<char>('0' + *value));
    }
    if (digits.size() < 7)
        return std::nullopt;
    if (raw.find('+') != std::string_view::npos)
        return "+" + digits;

    const std::string region = uppercased(regionCode);
    // When fewer than seven digits would remain, the number is treated as national instead.
    if (const auto international = withoutExitCode(digits, region); international && international->size() >= 7)
        return "+" + *international;

    const auto found = callingCodes().find(region);
    const std::string code = found != callingCodes().end() ? found->second : "1";
    // The country code is already there: 1 212 555 0100 becomes +12125550100, not +112125550100.
    if (code == "1" && digits.size() == 11 && digits.starts_with('1'))
        return "+" + digits;
    return "+" + code + withoutTrunkPrefix(digits, region);
}

std::string emailKey(std::string_view address)
{
    return nfc(lowercased(address));
}

std::string normalizeHandle(std::string_view handle, std::string_view regionCode)
{
    if (handle.find('@') != std::string_view::npos)
        return emailKey(handle);
    if (handle.find(':') != std::string_view::npos)
        return nfc(handle);
    // Without this test, a sender name such as SHOP1234567 would be keyed as a phone number.
    const auto characters = graphemes(handle);
    if (std::any_of(characters.begin(), characters.end(), [](std::string_view c) { return isLetter(c); }))
        return nfc(handle);
    if (auto phone = normalizePhone(handle, regionCode))
        return std::move(*phone);
    // Short codes such as 72345 end here, having under seven digits.
    return nfc(handle);
}

}  // namespace ContactsMap

std::string HandleNormalizer::operator()(std::string_view handle) const
{
    return ContactsMap::normalizeHandle(handle, region);
}

}  // namespace ostrel
