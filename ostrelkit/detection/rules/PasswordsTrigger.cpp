// The walk after a trigger word: up to four short words of letters and hyphens, then an
// assignment mark, a dash standing apart, a quote, or "is"/"was", and the value after
// it; a first word that already looks like a password is the value itself; a value alone
// on the next line counts too. Units are read one at a time; nothing here allocates on
// the common path.

#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/detection/rules/DetectorScan.h"

namespace ostrel {
namespace {

bool isWhitespace(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

bool isBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t';
}

bool isLineBreak(char16_t unit)
{
    return unit == u'\n' || unit == u'\r';
}

bool isQuote(char16_t unit)
{
    return unit == u'"' || unit == u'\'' || unit == u'`' || unit == u'\u201C' || unit == u'\u201D' ||
           unit == u'\u2018' || unit == u'\u2019';
}

bool isAssignment(char16_t unit)
{
    return unit == u':' || unit == u'=' || unit == u'\uFF1A';
}

bool isDash(char16_t unit)
{
    return unit == u'-' || unit == u'\u2013' || unit == u'\u2014';
}

bool isValueEndMark(char16_t unit)
{
    return unit == u'.' || unit == u'!' || unit == u'?' || unit == u',';
}

size_t skipBlanks(U16View text, size_t i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

size_t skipWhitespace(U16View text, size_t i)
{
    while (i < text.size() && isWhitespace(text[i]))
        ++i;
    return i;
}

size_t tokenEnd(U16View text, size_t i)
{
    while (i < text.size() && !isWhitespace(text[i]))
        ++i;
    return i;
}

bool isStrictTrigger(const U16String& lower)
{
    return lower == u"pwd" || lower == u"pw" || lower == u"p/w" || lower == u"pass";
}

// A word that may stand between a trigger and its mark: at most 12 characters, only
// letters and hyphens, and not a word that shows the sentence is about passwords.
bool isSkippableWord(U16View token)
{
    const U16String lower = lowercased(token);
    const auto characters = graphemes(U16View(lower));
    if (characters.size() > 12)
        return false;
    for (const U16View character : characters)
        if (character != u"-" && !isLetter(character))
            return false;
    return !DetectorScan::aboutPassword().contains(lower);
}

bool containsNumber(U16View text)
{
    for (const U16View character : graphemes(text))
        if (isNumber(character))
            return true;
    return false;
}

}  // namespace

bool DetectorScan::isWholeLine(U16View text, IntRange range)
{
    const auto end = static_cast<size_t>(range.upper);
    return end >= text.size() || isLineBreak(text[end]);
}

void DetectorScan::passwordAfter(IntRange trigger)
{
    const U16View text = ns;
    const size_t n = text.size();
    const auto b = static_cast<size_t>(trigger.upper);
    const bool strict = isStrictTrigger(
        lowercased(text.substr(static_cast<size_t>(trigger.lower), static_cast<size_t>(trigger.length()))));

    // A possessive ("password's ...") followed by white space: the value comes after it.
    if (b + 1 < n && (text[b] == u'\'' || text[b] == u'\u2019') && (text[b + 1] == u's' || text[b + 1] == u'S')) {
        const size_t p = b + 2;
        if (p >= n)
            return;
        if (isWhitespace(text[p])) {
            takeValue(static_cast<int64_t>(skipBlanks(text, p)), strict);
            return;
        }
    }

    size_t i = skipBlanks(text, b);
    if (i >= n)
        return;
    if (!isLineBreak(text[i])) {
        for (int skipped = 0;; ++skipped) {
            i = skipBlanks(text, i);
            if (i >= n)
                return;
            const char16_t unit = text[i];
            if (isAssignment(unit)) {
                takeValue(static_cast<int64_t>(skipWhitespace(text, i + 1)), strict);
                return;
            }
            if (isQuote(unit)) {
                // A quote that touches the trigger belongs to it ("password" in quotes).
                if (i != b)
                    takeValue(static_cast<int64_t>(i), false);
                return;
            }
            if (isDash(unit) && i + 1 < n && isBlank(text[i + 1])) {
                takeValue(static_cast<int64_t>(skipBlanks(text, i + 1)), strict);
                return;
            }
            const size_t end = tokenEnd(text, i);
            const U16View token = text.substr(i, end - i);
            const U16String lower = lowercased(token);
            if (lower == u"is" || lower == u"was") {
                size_t j = skipBlanks(text, end);
                if (j < n && (text[j] == u':' || text[j] == u'='))
                    j = skipBlanks(text, j + 1);
                takeValue(static_cast<int64_t>(j), strict);
                return;
            }
            if (skipped == 0 && plausibleSecret(token)) {
                report({static_cast<int64_t>(i), static_cast<int64_t>(end)}, SecretCategory::password);
                return;
            }
            if (skipped > 3 || !isSkippableWord(token))
                return;
            i = end;
            if (i >= n)
                return;
        }
    }

    // The trigger ends its line: a value standing alone on the next line.
    const size_t j = skipWhitespace(text, i);
    const size_t end = tokenEnd(text, j);
    if (end == j || !isWholeLine(text, {static_cast<int64_t>(j), static_cast<int64_t>(end)}))
        return;
    takeValue(static_cast<int64_t>(j), strict);
}

void DetectorScan::takeValue(int64_t position, bool strict)
{
    const U16View text = ns;
    const size_t n = text.size();
    if (position < 0 || static_cast<size_t>(position) >= n)
        return;
    const auto p = static_cast<size_t>(position);

    if (isQuote(text[p])) {
        const IntRange quoted = SecretDetector::quotedValue(text, position);
        if (quoted.length() < 1 ||
            notAValue().contains(plainValue(text.substr(static_cast<size_t>(quoted.lower),
                                                        static_cast<size_t>(quoted.length())))))
            return;
        report(quoted, SecretCategory::password);
        return;
    }

    const size_t end = tokenEnd(text, p);
    if (end == p)
        return;
    const U16View token = text.substr(p, end - p);
    const U16String value = plainValue(token);
    if (value.empty() || notAValue().contains(value))
        return;
    if (strict && !plausibleSecret(token))
        return;
    if (graphemeCount(U16View(value)) <= 2 && !containsNumber(token))
        return;

    const IntRange alone{position, static_cast<int64_t>(end)};
    size_t lineEnd = end;
    while (lineEnd < n && !isLineBreak(text[lineEnd]))
        ++lineEnd;
    const U16View rest = text.substr(end, lineEnd - end);
    std::vector<U16View> words;
    for (size_t start = 0; start <= rest.size();) {
        const size_t space = std::min(rest.find(u' ', start), rest.size());
        if (space > start)
            words.push_back(rest.substr(start, space - start));
        start = space + 1;
    }

    if (isValueEndMark(token.back()) || words.empty() || words.size() >= 3 || rest.starts_with(u"  ")) {
        report(alone, SecretCategory::password);
        return;
    }
    for (const U16View word : words) {
        const U16String plain = plainValue(word);
        if (fillerAfterValue().contains(plain) || notAValue().contains(plain) || graphemeCount(word) >= 25) {
            report(alone, SecretCategory::password);
            return;
        }
    }
    // One or two ordinary words after the value: a passphrase running to the end of the line.
    size_t last = rest.size();
    while (last > 0) {
        size_t start = last - 1;
        if (start > 0 && rest[start] >= 0xDC00 && rest[start] <= 0xDFFF && rest[start - 1] >= 0xD800 &&
            rest[start - 1] <= 0xDBFF)
            --start;
        char32_t scalar = rest[start];
        if (last - start == 2)
            scalar = 0x10000 + ((scalar - 0xD800) << 10) + (rest[start + 1] - 0xDC00);
        if (!isSpaceOrTab(scalar))
            break;
        last = start;
    }
    report({position, static_cast<int64_t>(end + last)}, SecretCategory::password);
}

}  // namespace ostrel
