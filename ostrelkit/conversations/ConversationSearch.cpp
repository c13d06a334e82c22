#include "ostrelkit/conversations/ConversationSearch.h"

#include "ostrelkit/base/Text.h"

#include <string.h>

namespace ostrel {
namespace {

// The characters of a text in canonical composition, so that two characters are equal
// exactly when their bytes are.
class Characters {
public:
    explicit Characters(std::string_view text) : text_(nfc(text))
    {
        // Plain ASCII is one character per byte; CR LF is the one pair that is a single
        // character, so text holding a CR takes the full walk.
        oneBytePerCharacter_ = isAscii(text_) && text_.find('\r') == std::string::npos;
        if (!oneBytePerCharacter_)
            bounds_ = graphemeBoundaries(text_);
    }

    size_t size() const { return oneBytePerCharacter_ ? text_.size() : bounds_.size() - 1; }
    std::string_view operator[](size_t i) const
    {
        if (oneBytePerCharacter_)
            return std::string_view(text_).substr(i, 1);
        return std::string_view(text_).substr(bounds_[i], bounds_[i + 1] - bounds_[i]);
    }

private:
    std::string text_;
    bool oneBytePerCharacter_ = false;
    std::vector<size_t> bounds_;
};

// Each needle character in turn found at or after the place of the one before it.
bool isSubsequence(const Characters& needle, std::string_view text)
{
    if (needle.size() == 0)
        return true;
    const Characters characters(lowercased(text));
    size_t found = 0;
    for (size_t i = 0; i < characters.size() && found < needle.size(); ++i)
        if (characters[i] == needle[found])
            ++found;
    return found == needle.size();
}

// The characters whose first scalar has a numeric type: "+1 (555) 010-9999" gives the
// digits of the number alone.
std::vector<std::string> digits(std::string_view text)
{
    const Characters characters(text);
    std::vector<std::string> out;
    for (size_t i = 0; i < characters.size(); ++i)
        if (isNumber(characters[i]))
            out.emplace_back(characters[i]);
    return out;
}

bool containsRun(const std::vector<std::string>& digits, const std::vector<std::string>& run)
{
    return std::search(digits.begin(), digits.end(), run.begin(), run.end()) != digits.end();
}

bool isIdentityMatch(const Conversation& conversation, const Characters& needle,
                     const std::vector<std::string>& queryDigits)
{
    if (needle.size() == 0 || isSubsequence(needle, conversation.displayName))
        return true;
    for (const Participant& participant : conversation.participants) {
        if (participant.label && isSubsequence(needle, *participant.label))
            return true;
        if (isSubsequence(needle, participant.identifier))
            return true;
    }
    // Two digits would match nearly every number; labels never take part in digit matching.
    if (queryDigits.size() < 3)
        return false;
    if (containsRun(digits(conversation.primaryIdentifier), queryDigits))
        return true;
    for (const Participant& participant : conversation.participants)
        if (containsRun(digits(participant.identifier), queryDigits))
            return true;
    return false;
}

// A plain byte search: no Unicode comparison, so text matches only in the same
// normalization form. An empty needle never matches.
bool contains(std::string_view haystack, std::string_view needle)
{
    return !needle.empty() && ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

}  // namespace

template <class AnyIndex>
static std::vector<ConversationSearch::Hit> runOver(std::string_view query, const std::vector<Conversation>& conversations,
                                             const AnyIndex& index)
{
    const std::string_view q = trimWhitespaceAndNewlines(query);
    std::vector<ConversationSearch::Hit> identityHits;
    if (q.empty()) {
        identityHits.reserve(conversations.size());
        for (const Conversation& conversation : conversations)
            identityHits.push_back({conversation, std::nullopt, conversation.id});
        return identityHits;
    }
    const std::string needleText = lowercased(q);
    const Characters needle(needleText);
    const std::vector<std::string> queryDigits = digits(q);

    std::vector<ConversationSearch::Hit> messageHits;
    for (const Conversation& conversation : conversations) {
        if (isIdentityMatch(conversation, needle, queryDigits)) {
            identityHits.push_back({conversation, std::nullopt, conversation.id});
            continue;
        }
        if (index.empty())
            continue;
        const auto entry = index.find(conversation.id);
        if (entry != index.end() && contains(entry->second.haystack, needleText))
            messageHits.push_back({conversation, std::string(q), conversation.id});
    }
    identityHits.insert(identityHits.end(), std::make_move_iterator(messageHits.begin()),
                        std::make_move_iterator(messageHits.end()));
    return identityHits;
}

std::vector<ConversationSearch::Hit> ConversationSearch::run(std::string_view query,
                                                             const std::vector<Conversation>& conversations,
                                                             const Index& index)
{
    return runOver(query, conversations, index);
}

std::vector<ConversationSearch::Hit> ConversationSearch::run(std::string_view query,
                                                             const std::vector<Conversation>& conversations,
                                                             const OrderedIndex& index)
{
    return runOver(query, conversations, index);
}

}  // namespace ostrel
