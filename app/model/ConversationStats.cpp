/*
 * Builds the short label for who speaks in a conversation from its title. The title is cut at
 * white space, its first word is cut again at at signs, and the first piece left is used only if
 * it holds a letter.
 */
#include "app/model/ConversationStats.h"

#include "ostrelkit/base/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

namespace ostrel {
namespace {

std::vector<std::string> pieces(const std::string& text, bool (*isSeparator)(UChar32))
{
    std::vector<std::string> found;
    std::string current;
    int32_t index = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (index < length) {
        const int32_t start = index;
        UChar32 c = 0;
        U8_NEXT(text.data(), index, length, c);
        // U8_NEXT sets c below zero for ill-formed UTF-8. Such bytes never separate; they stay in
        // the current piece unchanged.
        if (c >= 0 && isSeparator(c)) {
            if (!current.empty())
                found.push_back(std::move(current));
            current.clear();
        } else
            current.append(text, static_cast<size_t>(start), static_cast<size_t>(index - start));
    }
    if (!current.empty())
        found.push_back(std::move(current));
    return found;
}

bool isWhite(UChar32 c)
{
    return u_isUWhiteSpace(c) != 0;
}

bool isAt(UChar32 c)
{
    return c == '@';
}

bool holdsLetter(const std::string& text)
{
    int32_t index = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (index < length) {
        UChar32 c = 0;
        U8_NEXT(text.data(), index, length, c);
        if (c >= 0 && u_isalpha(c))
            return true;
    }
    return false;
}

}  // namespace

std::string ConversationStats::speakersLabel(const std::string& title)
{
    const std::vector<std::string> words = pieces(title, isWhite);
    const std::string first = words.empty() ? std::string() : words.front();
    const std::vector<std::string> parts = pieces(first, isAt);
    // "@sam Lee" gives the word "@sam" and then "sam". A word of at signs alone leaves no parts,
    // so the word itself goes on and fails the letter test.
    const std::string name = parts.empty() ? first : parts.front();
    return holdsLetter(name) ? "Me + " + name : "Me + them";
}

}  // namespace ostrel
