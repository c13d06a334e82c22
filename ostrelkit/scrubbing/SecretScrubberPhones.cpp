#include "ostrelkit/detection/DetectorRegex.h"
#include "ostrelkit/scrubbing/SecretScrubber.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <charconv>

namespace ostrel {
namespace {

const DetectorRegex numberRange(u"^([0-9]{4}) ?- ?([0-9]{4})$");
const DetectorRegex idLabelBefore(
    u"(?i)\\b(?:serial|s/n|sn|imei|model|part|sku|isbn|upc|order|invoice|ticket|tracking|confirmation|ref|reference|po)"
    u"\\b[^\\n0-9]{0,12}$");

// The matcher reads UTF-8 and reports byte offsets: the text is converted once, with the
// UTF-16 position of every byte that starts a scalar (and of the end).
struct Utf8Text {
    std::string bytes;
    std::vector<int32_t> unitAt;
};

Utf8Text utf8WithOffsets(U16View text)
{
    Utf8Text out;
    out.bytes.reserve(text.size() + 8);
    out.unitAt.reserve(text.size() + 8);
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 scalar;
        U16_NEXT_OR_FFFD(text.data(), i, length, scalar);
        uint8_t buffer[4];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buffer, n, scalar);
        for (int32_t b = 0; b < n; ++b) {
            out.bytes += static_cast<char>(buffer[b]);
            out.unitAt.push_back(start);
        }
    }
    out.unitAt.push_back(length);
    return out;
}

int readInt(U16View text, IntRange range)
{
    int value = 0;
    for (int64_t i = range.lower; i < range.upper; ++i)
        value = value * 10 + (text[static_cast<size_t>(i)] - u'0');
    return value;
}

// Whether a match of the phone matcher stands for a phone number in a message.
bool keepPhone(U16View text, IntRange range)
{
    const U16View matched = text.substr(static_cast<size_t>(range.lower), static_cast<size_t>(range.length()));
    const int64_t digits = SecretScrubber::digitCount(matched);
    if (digits < 4)
        return false;
    // Four to six digits make a phone number only when spelled partly in letters.
    if (digits <= 6 && !SecretScrubber::hasLetter(matched))
        return false;
    if (const auto span = numberRange.firstMatch(matched)) {
        const int a = readInt(matched, *span->group(1));
        const int b = readInt(matched, *span->group(2));
        const bool years = a >= 1000 && a <= 2099 && b >= 1000 && b <= 2099;
        const bool hundreds = a % 100 == 0 && b % 100 == 0;
        if (years || hundreds)
            return false;
    }
    // A serial, order or tracking number labelled as such just before it.
    return !idLabelBefore.matchesAnywhere(text.substr(0, static_cast<size_t>(range.lower)));
}

}  // namespace

std::vector<IntRange> SecretScrubber::phones(U16View text, std::string_view region)
{
    using namespace i18n::phonenumbers;
    const Utf8Text utf8 = utf8WithOffsets(text);
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    // Valid numbers only: every full number in any punctuation is found, while the bare
    // digit runs that a merely possible number allows (amounts, counts) are not.
    PhoneNumberMatcher matcher(util, utf8.bytes, std::string(region), PhoneNumberMatcher::VALID,
                               std::numeric_limits<int>::max());
    std::vector<IntRange> found;
    PhoneNumberMatch match;
    while (matcher.HasNext() && matcher.Next(&match)) {
        const auto start = static_cast<size_t>(match.start());
        const size_t end = start + static_cast<size_t>(match.length());
        if (end >= utf8.unitAt.size())
            continue;
        const IntRange range{utf8.unitAt[start], utf8.unitAt[end]};
        if (!range.isEmpty() && keepPhone(text, range))
            found.push_back(range);
    }
    return found;
}

}  // namespace ostrel
