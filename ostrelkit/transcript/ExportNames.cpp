/*
 * Works out the names a transcript needs from a conversation: the known names to look for in
 * message bodies, grouped under a speaker key, and the title and member lists of a group. Direct
 * conversations put everything under one fixed key, while groups use one key per participant. Both
 * functions work only on their arguments and keep no state.
 */
#include "ostrelkit/transcript/Export.h"

#include "ostrelkit/transcript/NameMatcher.h"

#include <algorithm>

namespace ostrel {
namespace {

bool hasLetter(std::string_view text)
{
    const U16String units = toUtf16(text);
    // The characters are views into the UTF-16 string, which therefore has to stay alive until the
    // search is done.
    const std::vector<U16View> characters = graphemes(U16View(units));
    return std::any_of(characters.begin(), characters.end(), [](U16View character) { return isLetter(character); });
}

// A bare number or an e-mail address is no name to look for in bodies.
void addName(Transcript::KnownNames& names, const std::string& key, const std::optional<std::string>& name)
{
    if (!name || name->find('@') != std::string::npos || !hasLetter(*name))
        return;
    // The key is looked up after the checks, so a rejected name does not leave an empty list
    // behind.
    auto& list = names[key];
    if (std::find(list.begin(), list.end(), *name) == list.end())
        list.push_back(*name);
}

std::optional<std::string> labelOf(const std::map<int64_t, std::string>& labels, int64_t handleID)
{
    const auto found = labels.find(handleID);
    return found != labels.end() ? std::optional<std::string>(found->second) : std::nullopt;
}

}  // namespace

Transcript::KnownNames Export::knownNames(const Conversation& conversation, const std::map<int64_t, std::string>& labels,
                                          Transcript::KnownNames adding)
{
    // A direct conversation has a single key, which collects the display name and the label of
    // each target handle, without repeats.
    if (!conversation.isGroup) {
        addName(adding, "Them", conversation.displayName);
        for (const int64_t handle : conversation.targetHandles)
            addName(adding, "Them", labelOf(labels, handle));
        return adding;
    }
    for (const Participant& participant : conversation.participants) {
        // The participant's own label comes first, then the label found by handle, then the raw
        // identifier.
        const std::string name = participant.label ? *participant.label
                                                   : labelOf(labels, participant.handleID).value_or(participant.identifier);
        if (!NameMatcher::isAliasableName(name))
            continue;
        adding[name];  // the key stands even when no label is added under it
        addName(adding, name, labelOf(labels, participant.handleID));
    }
    return adding;
}

std::optional<Transcript::GroupRenderInfo> Export::groupRenderInfo(const Conversation& conversation)
{
    if (!conversation.isGroup)
        return std::nullopt;
    Transcript::GroupRenderInfo info;
    // Former members go to their own list and so never become part of a title built from labels
    // below.
    for (const Participant& participant : conversation.participants)
        (participant.isFormer ? info.formerLabels : info.participantLabels)
            .push_back(participant.label.value_or(participant.identifier));
    // A group name wins whenever it is set. Otherwise current labels are joined, so Ann and Bob
    // give "Ann, Bob", and the display name serves when no current member is left.
    if (conversation.groupName) {
        info.name = *conversation.groupName;
    } else if (!info.participantLabels.empty()) {
        for (size_t i = 0; i < info.participantLabels.size(); ++i)
            info.name += (i > 0 ? ", " : "") + info.participantLabels[i];
    } else {
        info.name = conversation.displayName;
    }
    return info;
}

}  // namespace ostrel
