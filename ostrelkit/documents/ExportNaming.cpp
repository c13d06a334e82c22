/*
 * Builds file names out of a conversation title, a date text and an extension. The title gives way
 * to a generic word when the settings hide it, is then cleaned of characters that do not belong in
 * a file name, and is last cut to the bytes that the other parts leave free. Dates, counter and
 * extension are not shortened, so the cut falls on the title alone.
 */
#include "ostrelkit/documents/ExportNaming.h"

#include "ostrelkit/base/Text.h"
#include "ostrelkit/base/Utf8Scalars.h"
#include "ostrelkit/fit/ScopeText.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

namespace ostrel {
namespace {

// On Linux only the slash separates folders; the other eight are characters that Windows refuses
// in file names.
bool isUnsafeInName(char32_t scalar)
{
    switch (scalar) {
    case U'/':
    case U'\\':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|': return true;
    default: return false;
    }
}

// The C0 controls, DEL and the C1 controls: a NUL ends a path on Linux, and the others
// make names that cannot be typed or shown.
bool isControl(char32_t scalar) { return scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F); }

// The bidirectional formatting characters (embeddings, overrides, isolates and the marks):
// they reorder what is shown, so that a name can seem to end in another extension.
bool isBidiControl(char32_t scalar)
{
    return (scalar >= 0x202A && scalar <= 0x202E) || (scalar >= 0x2066 && scalar <= 0x2069) || scalar == 0x200E ||
           scalar == 0x200F || scalar == 0x061C;
}

// The text without the scalars for which `drop` holds.
std::string without(std::string_view validUtf8, bool (*drop)(char32_t))
{
    std::string out;
    out.reserve(validUtf8.size());
    // The callback gets the byte range of each scalar, so what is kept is copied as it stands and
    // not encoded again.
    forEachScalar(validUtf8, [&](char32_t scalar, size_t begin, size_t end) {
        if (!drop(scalar))
            out.append(validUtf8.substr(begin, end - begin));
    });
    return out;
}

// Each scalar for which `replace` holds becomes one "-".
std::string hyphenated(std::string_view validUtf8, bool (*replace)(char32_t))
{
    // A scalar takes at least one byte and "-" takes exactly one, so the result never outgrows the
    // reserved size.
    std::string out;
    out.reserve(validUtf8.size());
    forEachScalar(validUtf8, [&](char32_t scalar, size_t begin, size_t end) {
        if (replace(scalar))
            out += '-';
        else
            out.append(validUtf8.substr(begin, end - begin));
    });
    return out;
}

// The bytes left for the title beside the fixed parts: 45 fixed bytes leave 210. The sizes are
// unsigned, so without the comparison a longer fixed part would wrap round to a huge number
// instead of giving 0.
size_t room(size_t fixedBytes)
{
    return fixedBytes < ExportNaming::maximumNameBytes ? ExportNaming::maximumNameBytes - fixedBytes : 0;
}

}  // namespace

std::string ExportNaming::fitted(const std::string& text, size_t maximumBytes)
{
    // A text that fits comes back untouched, without even a trim.
    if (text.size() <= maximumBytes)
        return text;
    size_t cut = 0;
    // Keeps the last character boundary within the limit, so that an emoji of several scalars is
    // not split: boundaries 1, 2 and 6 with a limit of 5 cut at 2. When even the first character
    // is too long, the cut stays 0 and the result is empty.
    for (const size_t boundary : graphemeBoundaries(std::string_view(text))) {
        if (boundary > maximumBytes)
            break;
        cut = boundary;
    }
    return std::string(trimWhitespaceAndNewlines(std::string_view(text).substr(0, cut)));
}

ExportNaming::DayFormat ExportNaming::DayFormat::current()
{
    // ICU hands over ownership of the zone it creates, hence the smart pointer.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    DayFormat format;
    format.locale = icu::Locale::getDefault().getName();
    id.toUTF8String(format.timeZone);
    return format;
}

// The date text depends on the locale and may bring slashes or direction marks, so it is filtered
// much as a title is before it enters a name.
std::string ExportNaming::DayFormat::format(Date date) const
{
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    // The day text is the same machinery the scope's dates use.
    return without(hyphenated(ScopeText::longDay(date, icu::Locale::createFromName(locale.c_str()), *zone),
                              [](char32_t c) { return isUnsafeInName(c) || isControl(c); }),
                   isBidiControl);
}

std::string ExportNaming::shownTitle() const
{
    const std::string generic = isGroup ? "Group chat" : "Conversation";
    if (anonymize)
        return generic;
    if (scrubbers.contains(ScrubberCategory::phone)) {
        // Counts characters, not bytes, wherever they stand in the title: "555-0100" has 7 numeric
        // ones and is hidden, "Class of 2024" has 4 and is shown.
        size_t numeric = 0;
        for (const std::string_view character : graphemes(std::string_view(title)))
            if (isNumber(character))
                ++numeric;
        if (numeric > 6)
            return generic;
    }
    if (scrubbers.contains(ScrubberCategory::email) && title.find('@') != std::string::npos)
        return generic;
    return title;
}

std::string ExportNaming::sanitize(std::string_view name)
{
    // The text is made valid UTF-8 first because the helpers expect that. Direction marks go
    // before the trimming, since one in front of a dot would keep the dot from being seen as the
    // first character.
    const std::string replaced = without(hyphenated(toValidUtf8(name), isUnsafeInName), isBidiControl);
    std::string_view rest = trimWhitespaceAndNewlines(replaced);
    // A name that begins with a dot is hidden from the user, and "." and ".." are folders.
    while (rest.starts_with('.'))
        rest = trimWhitespaceAndNewlines(rest.substr(1));
    // Controls are replaced last, so that a line break at either end is trimmed and does not turn
    // into "-". For example, "..a/b" with a line break after it becomes "a-b".
    const std::string trimmed = hyphenated(rest, isControl);
    return trimmed.empty() ? "Conversation" : trimmed;
}

std::string ExportNaming::savedFile(std::optional<DateRange> bounds, std::string_view ext) const
{
    const std::string dates =
        bounds ? dayFormat.format(bounds->lower) + " \u2013 " + dayFormat.format(bounds->upper) : "full history";
    const std::string shown = shownTitle();
    // Only a title that came through unchanged gets the prefix and needs sanitizing; the generic
    // words hold nothing to replace.
    const bool named = shown == title;
    const std::string prefix = named ? "Conversation with " : "";
    const std::string tail = " (" + dates + ")." + std::string(ext);
    // Sizes are in bytes, so the dash between two dates counts as three. With "Conversation with "
    // (18) and " (full history).txt" (19), the title may take 218.
    return prefix + fitted(named ? sanitize(title) : shown, room(prefix.size() + tail.size())) + tail;
}

std::string ExportNaming::bulkFile(std::optional<std::pair<Date, Date>> dates, std::string_view ext,
                                   const std::function<bool(const std::string&)>& taken) const
{
    std::string datesText = "full history";
    if (dates) {
        // The two dates may come in either order.
        const auto [earlier, later] = std::minmax(dates->first, dates->second);
        datesText = dayFormat.format(earlier) + " to " + dayFormat.format(later);
    }
    const std::string safeTitle = sanitize(shownTitle());
    const std::string datesPart = " (" + datesText + ")";
    // The title is fitted anew on each turn because the counter lengthens the tail: " (2)" costs a
    // title at the limit four more bytes. The loop ends only when `taken` returns false, so it
    // must accept some name eventually.
    for (uint64_t n = 1;; ++n) {
        const std::string tail = datesPart + (n == 1 ? "" : " (" + std::to_string(n) + ")") + "." + std::string(ext);
        std::string candidate = fitted(safeTitle, room(tail.size())) + tail;
        if (!taken(candidate))
            return candidate;
    }
}

}  // namespace ostrel
