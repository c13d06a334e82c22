/*
 * Splits text into user-perceived characters (grapheme clusters) with ICU's character break
 * iterator. Boundaries are offsets in the units of the input, UTF-16 units or UTF-8 bytes, and run
 * from 0 to the text's size. Splitting and UTF-8 counting build on the boundary lists, while the
 * UTF-16 count and prefix length walk the iterator directly and store no list. The iterator is
 * shared by the calls on a thread, so each walk sets its own text first.
 */
#include "ostrelkit/base/Text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>
#include <stdexcept>

namespace ostrel {
namespace {

// Making a character break iterator loads and compiles rules; one per thread is kept and
// reused. Boundaries are collected before anything else runs, so no caller can reenter.
icu::BreakIterator& characterIterator()
{
    // If the initializer throws, the variable stays uninitialized and the next call on this thread
    // tries again.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !made)
            throw std::runtime_error(std::string("Unicode character break data is unavailable: ") + u_errorName(status));
        return made;
    }();
    return *iterator;
}

std::vector<size_t> boundariesOf(UText* text, size_t size)
{
    // The leading 0 is there even for empty text, so the list has one entry more than there are
    // characters.
    std::vector<size_t> boundaries{0};
    if (size == 0)
        return boundaries;
    icu::BreakIterator& iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    iterator.setText(text, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("Unicode character breaking failed: ") + u_errorName(status));
    iterator.first();
    for (int32_t at = iterator.next(); at != icu::BreakIterator::DONE; at = iterator.next())
        boundaries.push_back(static_cast<size_t>(at));
    // Leave no pointer to the caller's text behind in the cached iterator.
    iterator.setText(icu::UnicodeString());
    return boundaries;
}

// The caller owns the returned UText and has to close it with utext_close, also when an exception
// passes through.
UText* openUChars(U16View text)
{
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUChars(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("Unicode text setup failed: ") + u_errorName(status));
    return utext;
}

// The cached iterator set on `text` and at its start; the caller clears it when done.
icu::BreakIterator& startedIterator(UText* text)
{
    icu::BreakIterator& iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    iterator.setText(text, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("Unicode character breaking failed: ") + u_errorName(status));
    iterator.first();
    return iterator;
}

// Cuts the text between neighbouring boundaries. The list must hold at least one entry, or `size()
// - 1` would wrap around in the reserve. The pieces are views into the caller's text and last no
// longer than it does.
template <class View>
std::vector<View> pieces(View text, const std::vector<size_t>& boundaries)
{
    std::vector<View> out;
    out.reserve(boundaries.size() - 1);
    for (size_t i = 1; i < boundaries.size(); ++i)
        out.push_back(text.substr(boundaries[i - 1], boundaries[i] - boundaries[i - 1]));
    return out;
}

}  // namespace

std::vector<size_t> graphemeBoundaries(U16View text)
{
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUChars(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("Unicode text setup failed: ") + u_errorName(status));
    // UText is a C object without a destructor, so it is closed by hand on both the normal and the
    // throwing path.
    try {
        auto boundaries = boundariesOf(utext, text.size());
        utext_close(utext);
        return boundaries;
    } catch (...) {
        utext_close(utext);
        throw;
    }
}

std::vector<size_t> graphemeBoundaries(std::string_view utf8)
{
    if (isAscii(utf8)) {
        // In ASCII every byte is a character of its own, except CR LF, which is one.
        std::vector<size_t> boundaries{0};
        // "a\r\nb" gives 0, 1, 3, 4: at the CR the index moves on to the LF, and the one boundary
        // pushed lies after both.
        for (size_t i = 0; i < utf8.size(); ++i) {
            if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            boundaries.push_back(i + 1);
        }
        return boundaries;
    }
    UErrorCode status = U_ZERO_ERROR;
    // A UText opened on UTF-8 counts in bytes, so the iterator's positions can be used as offsets
    // into `utf8` unchanged.
    UText* utext = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("Unicode text setup failed: ") + u_errorName(status));
    try {
        auto boundaries = boundariesOf(utext, utf8.size());
        utext_close(utext);
        return boundaries;
    } catch (...) {
        utext_close(utext);
        throw;
    }
}

std::vector<U16View> graphemes(U16View text)
{
    return pieces(text, graphemeBoundaries(text));
}

std::vector<std::string_view> graphemes(std::string_view utf8)
{
    return pieces(utf8, graphemeBoundaries(utf8));
}

// Counts the steps of the iterator after its start; the last step lands on the end of the text, so
// the final character is counted too.
size_t graphemeCount(U16View text)
{
    if (text.empty())
        return 0;
    UText* utext = openUChars(text);
    try {
        icu::BreakIterator& iterator = startedIterator(utext);
        size_t count = 0;
        for (int32_t at = iterator.next(); at != icu::BreakIterator::DONE; at = iterator.next())
            ++count;
        iterator.setText(icu::UnicodeString());
        utext_close(utext);
        return count;
    } catch (...) {
        utext_close(utext);
        throw;
    }
}

// Gives the length in UTF-16 units of the first `count` characters, a cut that splits no
// character. For "e" plus a combining accent plus "x", a count of 1 gives 2.
size_t graphemePrefixLength(U16View text, size_t count)
{
    if (count == 0 || text.empty())
        return 0;
    UText* utext = openUChars(text);
    try {
        icu::BreakIterator& iterator = startedIterator(utext);
        // This value stands when the text has fewer than `count` characters, so the whole text is
        // then the prefix.
        size_t end = text.size();
        size_t seen = 0;
        for (int32_t at = iterator.next(); at != icu::BreakIterator::DONE; at = iterator.next())
            if (++seen == count) {
                end = static_cast<size_t>(at);
                break;
            }
        // The iterator lets go of the text before the UText is closed, since it stays cached for
        // later calls.
        iterator.setText(icu::UnicodeString());
        utext_close(utext);
        return end;
    } catch (...) {
        utext_close(utext);
        throw;
    }
}

size_t graphemeCount(std::string_view utf8)
{
    // Empty input has the single boundary 0, which makes the count 0 without a special case.
    return graphemeBoundaries(utf8).size() - 1;
}

}  // namespace ostrel
