#include "app/readingcore/LineHeads.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace ostrel::LineHeads {

namespace {

// The code point at `at` (a lone surrogate stands for itself) and the position after it.
UChar32 codePointAt(U16View text, int64_t at, int64_t to, int64_t& next)
{
    const char16_t unit = text[static_cast<size_t>(at)];
    next = at + 1;
    if (U16_IS_LEAD(unit) && next < to && U16_IS_TRAIL(text[static_cast<size_t>(next)])) {
        const char16_t trail = text[static_cast<size_t>(next)];
        ++next;
        return U16_GET_SUPPLEMENTARY(unit, trail);
    }
    return unit;
}

// `\d`: a decimal digit of any script.
bool isDigit(UChar32 c)
{
    if (c < 0x80)
        return c >= '0' && c <= '9';
    return u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
}

// `\s`: Unicode's White_Space.
bool isSpace(UChar32 c)
{
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) != 0;
}

// A digit at `at`, and the position after it.
bool digitAt(U16View text, int64_t at, int64_t to, int64_t& next)
{
    return at < to && isDigit(codePointAt(text, at, to, next));
}

bool unitAt(U16View text, int64_t at, int64_t to, char16_t unit)
{
    return at < to && text[static_cast<size_t>(at)] == unit;
}

// `\d{1,2}:\d{2}` at `from`; the end of the time. One digit or two before the colon: when
// two digits are not followed by a colon, one digit is followed by a digit, not a colon.
std::optional<int64_t> time(U16View text, int64_t from, int64_t to)
{
    int64_t at = from;
    int64_t next = 0;
    if (!digitAt(text, at, to, next))
        return std::nullopt;
    at = next;
    if (digitAt(text, at, to, next))
        at = next;
    if (!unitAt(text, at, to, u':'))
        return std::nullopt;
    ++at;
    for (int digit = 0; digit < 2; ++digit) {
        if (!digitAt(text, at, to, next))
            return std::nullopt;
        at = next;
    }
    return at;
}

// The first colon in [from, to), if any.
std::optional<int64_t> colonFrom(U16View text, int64_t from, int64_t to)
{
    for (int64_t at = from; at < to; ++at)
        if (text[static_cast<size_t>(at)] == u':')
            return at;
    return std::nullopt;
}

}  // namespace

std::optional<Head> message(U16View text, int64_t from, int64_t to)
{
    const std::optional<int64_t> timeEnd = time(text, from, to);
    if (!timeEnd || !unitAt(text, *timeEnd, to, u' '))
        return std::nullopt;
    // `[^:]+` runs to the first colon and cannot give any of it back to a colon.
    const int64_t speaker = *timeEnd + 1;
    const std::optional<int64_t> colon = colonFrom(text, speaker, to);
    if (!colon || *colon == speaker || !unitAt(text, *colon + 1, to, u' '))
        return std::nullopt;
    return Head{{from, *timeEnd}, {speaker, *colon}, *colon + 2};
}

std::optional<Head> looseMessage(U16View text, int64_t from, int64_t to)
{
    const std::optional<int64_t> timeEnd = time(text, from, to);
    if (!timeEnd)
        return std::nullopt;
    // White space is never a colon and always one unit: the run of it after the time.
    int64_t spaces = *timeEnd;
    while (spaces < to && isSpace(text[static_cast<size_t>(spaces)]))
        ++spaces;
    if (spaces == *timeEnd)
        return std::nullopt;
    const std::optional<int64_t> colon = colonFrom(text, spaces, to);
    if (!colon)
        return std::nullopt;
    // A colon right after the run takes the run's last unit as the speaker, when the run
    // has one to spare.
    int64_t speaker = spaces;
    if (*colon == spaces) {
        if (spaces - *timeEnd < 2)
            return std::nullopt;
        speaker = spaces - 1;
    }
    return Head{{from, *timeEnd}, {speaker, *colon}, *colon + 1};
}

std::optional<Head> event(U16View text, int64_t from, int64_t to)
{
    const std::optional<int64_t> timeEnd = time(text, from, to);
    if (!timeEnd || !unitAt(text, *timeEnd, to, u' ') || !unitAt(text, *timeEnd + 1, to, u'\u2014') ||
        !unitAt(text, *timeEnd + 2, to, u' '))
        return std::nullopt;
    return Head{{from, *timeEnd}, {*timeEnd + 3, *timeEnd + 3}, *timeEnd + 3};
}

}  // namespace ostrel::LineHeads
