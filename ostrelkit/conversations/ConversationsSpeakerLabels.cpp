/*
 * Chooses the label under which each group member is shown. groupSpeakerLabels resolves names by
 * handle row, counts shared first words, then counts first word plus last initial, and gives each
 * member the shortest form those counts allow. relabel writes the result into the participants,
 * and displayNumber formats members without a name.
 */
#include "ostrelkit/conversations/Conversations.h"

#include <utility>

namespace ostrel::Conversations {
namespace {

// The parts of a name between spaces (U+0020 only); runs and edge spaces give no part.
std::vector<std::string_view> words(std::string_view name)
{
    // The parts are views into the caller's text and must not outlive it.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find(' ', start), name.size());
        if (end > start)
            parts.push_back(name.substr(start, end - start));
        // Steps past the space; when none is left, end is the size and this ends the loop. In "Ana
        // Lee" the second space gives end equal to start, so no empty part is added.
        start = end + 1;
    }
    return parts;
}

std::string firstWord(std::string_view name)
{
    // A name that is empty or only spaces has no parts and is returned unchanged.
    const auto parts = words(name);
    return std::string(parts.empty() ? name : parts.front());
}

// The upper-cased first character of the last word, for a name of two words or more.
std::optional<std::string> lastInitial(std::string_view name)
{
    const auto parts = words(name);
    if (parts.size() < 2)
        return std::nullopt;
    // words gives no empty part, so the last word has a first character to take.
    const auto characters = graphemes(parts.back());
    return uppercased(characters.front());
}

// The pointer leads into `names` and stays valid only while that map keeps the entry. The second
// lookup, in canonical form, is tried only for text outside ASCII.
const std::string* nameOf(const Names& names, const std::string& identifier)
{
    auto found = names.find(identifier);
    if (found == names.end() && !isAscii(identifier))
        found = names.find(textKey(identifier));
    return found == names.end() ? nullptr : &found->second;
}

}  // namespace

std::map<int64_t, std::string> groupSpeakerLabels(const std::vector<Participant>& participants, const Names& names)
{
    // With a handle row id repeated, the last participant decides its name.
    std::map<int64_t, std::string> nameByHandle;
    for (const Participant& participant : participants) {
        if (const std::string* name = nameOf(names, participant.identifier))
            nameByHandle[participant.handleID] = *name;
        else
            nameByHandle.erase(participant.handleID);
    }

    // Participants are counted, not distinct names: two members of one name count 2.
    std::map<std::string, int, TextLess> firstWordCounts;
    for (const Participant& participant : participants)
        if (const auto name = nameByHandle.find(participant.handleID); name != nameByHandle.end())
            ++firstWordCounts[firstWord(name->second)];

    // A pair compares its strings byte by byte, unlike the TextLess map above, so both halves go
    // through textKey to make equal texts meet.
    std::map<std::pair<std::string, std::string>, int> pairCounts;  // keys in canonical form
    const auto pairKey = [](const std::string& word, const std::optional<std::string>& initial) {
        return std::make_pair(textKey(word), textKey(initial.value_or(std::string())));
    };
    for (const Participant& participant : participants) {
        const auto name = nameByHandle.find(participant.handleID);
        if (name == nameByHandle.end())
            continue;
        const std::string word = firstWord(name->second);
        // Only a shared first word needs the initial, so other names are not counted here.
        if (firstWordCounts[word] >= 2)
            ++pairCounts[pairKey(word, lastInitial(name->second))];
    }

    std::map<int64_t, std::string> labels;
    // "Ana Lee", "Ana Cruz" and "Ben Ito" become "Ana L.", "Ana C." and "Ben". Add "Ana Lopez" and
    // the pair of Ana and L counts 2, so those two show their full names while "Ana C." stays.
    for (const Participant& participant : participants) {
        const auto name = nameByHandle.find(participant.handleID);
        if (name == nameByHandle.end()) {
            labels[participant.handleID] = displayNumber(participant.identifier);
            continue;
        }
        const std::string& full = name->second;
        const std::string word = firstWord(full);
        if (firstWordCounts[word] < 2) {
            labels[participant.handleID] = word;
            continue;
        }
        // A one-word name has no initial to add, so "Ana" beside "Ana Lee" stays "Ana".
        if (words(full).size() < 2) {
            labels[participant.handleID] = full;
            continue;
        }
        const std::optional<std::string> initial = lastInitial(full);
        labels[participant.handleID] =
            pairCounts[pairKey(word, initial)] >= 2 ? full : word + " " + initial.value_or(std::string()) + ".";
    }
    return labels;
}

void relabel(std::vector<Participant>& participants, const Names& names)
{
    // Without names the labels already set are left alone, not replaced by numbers.
    if (names.empty())
        return;
    const auto labels = groupSpeakerLabels(participants, names);
    for (Participant& participant : participants) {
        const auto found = labels.find(participant.handleID);
        participant.label = found != labels.end() ? std::optional<std::string>(found->second) : std::nullopt;
    }
}

// Formats ten digits, or eleven led by 1, in the North American style and returns anything else
// unchanged. "1 234 567 8901" has eleven digits, so first becomes 1 and the result is "(234)
// 567-8901".
std::string displayNumber(std::string_view handle)
{
    if (handle.find('@') != std::string_view::npos)
        return std::string(handle);
    std::vector<std::string_view> digits;
    for (const std::string_view character : graphemes(handle))
        if (isNumber(character))
            digits.push_back(character);
    size_t first = 0;
    if (digits.size() == 11 && digits.front() == "1")
        first = 1;
    else if (digits.size() != 10)
        return std::string(handle);
    const auto join = [&](size_t from, size_t count) {
        std::string out;
        for (size_t i = from; i < from + count; ++i)
            out += digits[first + i];
        return out;
    };
    return "(" + join(0, 3) + ") " + join(3, 3) + "-" + join(6, 4);
}

}  // namespace ostrel::Conversations
