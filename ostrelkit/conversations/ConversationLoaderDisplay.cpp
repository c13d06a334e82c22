/*
 * Makes the titles, number formats and photos shown for a conversation, purely from the values
 * passed in. Group titles and avatar clusters both leave out former participants and share
 * participantLabel, so a person is named alike in both. Photo lookups for single avatars and
 * clusters go through photoOf.
 */
#include "ostrelkit/conversations/ConversationLoader.h"

namespace ostrel::ConversationLoader {
namespace {

std::string participantLabel(const Participant& participant)
{
    return participant.label ? *participant.label : prettyNumber(participant.identifier);
}

// Avatars are keyed by the NFC form of a handle.
const ContactPhoto* photoOf(const std::map<std::string, ContactPhoto>& avatars, const std::string& identifier)
{
    // The identifier is tried as it stands first. ASCII is already in NFC, so only other text is
    // worth a second lookup. The pointer refers into the map, and the callers copy the photo.
    auto found = avatars.find(identifier);
    if (found == avatars.end() && !isAscii(identifier))
        found = avatars.find(textKey(identifier));
    return found == avatars.end() ? nullptr : &found->second;
}

}  // namespace

Transcript::KnownNames People::ownerNames() const
{
    if (!ownerName)
        return {};
    return {{"Me", {*ownerName}}};
}

// Collects the numeric characters and rebuilds the number from them, so the original punctuation
// plays no part. The collected views point into text.
std::string prettyNumber(std::string_view text)
{
    std::vector<std::string_view> digits;
    for (const std::string_view character : graphemes(text))
        if (isNumber(character))
            digits.push_back(character);
    // The size test comes first, so front() is not reached without digits. A number without its
    // country code has 10 digits and stays as written.
    if (digits.size() != 11 || digits.front() != "1")
        return std::string(text);
    const auto join = [&](size_t from, size_t count) {
        std::string out;
        for (size_t i = from; i < from + count; ++i)
            out += digits[i];
        return out;
    };
    // Index 0 is the country code and is left out: "+1 415-555-0100" gives join(1, 3) = "415",
    // join(4, 3) = "555" and join(7, 4) = "0100".
    return "(" + join(1, 3) + ") " + join(4, 3) + "-" + join(7, 4);
}

std::string composedGroupName(const std::optional<std::string>& groupName, const std::vector<std::string>& labels)
{
    // An empty name counts as no name.
    if (groupName && !groupName->empty())
        return *groupName;
    std::string title;
    for (size_t i = 0; i < labels.size() && i < 3; ++i)
        title += (i > 0 ? ", " : "") + labels[i];
    // Five labels A to E give "A, B, C +2"; exactly three give no suffix.
    if (labels.size() > 3)
        title += " +" + std::to_string(labels.size() - 3);
    return title;
}

std::string composedGroupName(const Conversation& conversation)
{
    std::vector<std::string> labels;
    // Former members are dropped before the title is made, so they are missing from the "+N" count
    // as well.
    for (const Participant& participant : conversation.participants)
        if (!participant.isFormer)
            labels.push_back(participantLabel(participant));
    std::string title = composedGroupName(conversation.groupName, labels);
    // The title is empty when the group has neither a name nor a current member with a label to
    // show.
    return title.empty() ? conversation.displayName : title;
}

std::optional<ContactPhoto> avatar(const Conversation& conversation,
                                   const std::map<std::string, ContactPhoto>& avatars)
{
    // The identifiers are a set, so the first match follows the set's order and not the order in
    // which handles were added.
    for (const std::string& identifier : conversation.identifiers)
        if (const ContactPhoto* photo = photoOf(avatars, identifier))
            return *photo;
    return std::nullopt;
}

std::vector<ClusterMember> clusterMembers(const Conversation& conversation,
                                          const std::map<std::string, ContactPhoto>& avatars)
{
    std::vector<ClusterMember> members;
    if (!conversation.isGroup)
        return members;
    for (const Participant& participant : conversation.participants) {
        if (participant.isFormer)
            continue;
        // Former members are skipped before they count, so they take no place among the three
        // faces.
        if (members.size() == 3)
            break;
        std::optional<ContactPhoto> photo;
        if (const ContactPhoto* found = photoOf(avatars, participant.identifier))
            photo = *found;
        // A member without a photo is still added, with its label to show instead.
        members.push_back({participant.handleID, std::move(photo), participantLabel(participant)});
    }
    return members;
}

}  // namespace ostrel::ConversationLoader
