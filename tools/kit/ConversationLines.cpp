/*
 * Builds the JSON object that stands for one conversation. conversationJson fills in its fields
 * and nests one object from participantJson for each participant, while the array helper turns the
 * sets of both into JSON arrays. Optional names and labels become null when absent, so their keys
 * are present in every object.
 */
#include "tools/kit/ConversationLines.h"

namespace ostrel::kit {
namespace {

template <class Set>
Json array(const Set& values)
{
    // Starting from an array and not from a default Json makes an empty set print as [] and not as
    // null.
    Json out = Json::array();
    for (const auto& value : values)  // sets walk in ascending (text) order
        out.push_back(value);
    return out;
}

}  // namespace

Json participantJson(const Participant& participant)
{
    Json out;
    out["handleID"] = participant.handleID;
    out["identifier"] = participant.identifier;
    out["label"] = participant.label ? Json(*participant.label) : Json(nullptr);
    out["handleIDs"] = array(participant.handleIDs);
    out["personKey"] = participant.personKey;
    out["isFormer"] = participant.isFormer;
    return out;
}

Json conversationJson(const Conversation& conversation)
{
    Json out;
    out["id"] = conversation.id;
    out["displayName"] = conversation.displayName;
    out["chatIDs"] = array(conversation.chatIDs);
    out["targetHandles"] = array(conversation.targetHandles);
    out["identifiers"] = array(conversation.identifiers);
    out["lastMessageDate"] = isoDate(conversation.lastMessageDate);
    out["messageCount"] = conversation.messageCount;
    out["primaryIdentifier"] = conversation.primaryIdentifier;
    out["isContact"] = conversation.isContact;
    out["isGroup"] = conversation.isGroup;
    // Participants keep the order they have in the conversation.
    Json participants = Json::array();
    for (const Participant& participant : conversation.participants)
        participants.push_back(participantJson(participant));
    out["participants"] = std::move(participants);
    out["groupName"] = conversation.groupName ? Json(*conversation.groupName) : Json(nullptr);
    // conversationWithID accepts these too, once no conversation has the wanted text as its main
    // id.
    out["legacyIDs"] = array(conversation.legacyIDs);
    out["chatGUIDs"] = array(conversation.chatGUIDs);
    out["firstMessageDate"] = jsonDate(conversation.firstMessageDate);
    out["ownerHandles"] = array(conversation.ownerHandles);
    out["isNoteToSelf"] = conversation.isNoteToSelf;
    return out;
}

}  // namespace ostrel::kit
