// conversations: the conversation list of a Messages database, one JSON line per
// conversation in list order.

#include "ostrelkit/ChatDatabase.h"
#include "ostrelkit/ContactsMap.h"
#include "ostrelkit/Conversations.h"
#include "ostrelkit/UnsupportedSchemaError.h"
#include "tools/kit/Command.h"
#include "tools/kit/Output.h"

#include <iostream>

namespace ostrel::kit {
namespace {

template <class Set>
Json array(const Set& values)
{
    Json out = Json::array();
    for (const auto& value : values)  // sets walk in ascending (text) order
        out.push_back(value);
    return out;
}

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
    Json participants = Json::array();
    for (const Participant& participant : conversation.participants)
        participants.push_back(participantJson(participant));
    out["participants"] = std::move(participants);
    out["groupName"] = conversation.groupName ? Json(*conversation.groupName) : Json(nullptr);
    out["legacyIDs"] = array(conversation.legacyIDs);
    out["chatGUIDs"] = array(conversation.chatGUIDs);
    out["firstMessageDate"] = jsonDate(conversation.firstMessageDate);
    out["ownerHandles"] = array(conversation.ownerHandles);
    out["isNoteToSelf"] = conversation.isNoteToSelf;
    return out;
}

GroupStitch stitchMode(const std::optional<std::string>& text)
{
    if (!text || *text == "fuzzy")
        return GroupStitch::fuzzy;
    if (*text == "exact")
        return GroupStitch::exact;
    throw UsageError("--stitch takes exact or fuzzy");
}

int run(std::span<const std::string> args)
{
    const Arguments arguments(args, {"contacts", "stitch", "region"});
    const std::filesystem::path file = arguments.positional(0, "DB");
    if (arguments.positionals().size() > 1)
        throw UsageError("one DB only");
    const GroupStitch stitch = stitchMode(arguments.option("stitch"));
    const std::string region = arguments.option("region").value_or(ContactsMap::currentRegion());

    ChatDatabase db(file);
    try {
        db.preflight();
    } catch (const UnsupportedSchemaError& error) {
        std::cerr << error.what() << '\n';
        return 3;
    }
    // Without a contacts file no names are read at all: conversations show numbers.
    std::optional<Conversations::Names> names;
    std::optional<Conversations::ContactIDs> contactIDs;
    if (const auto vcf = arguments.option("contacts")) {
        auto info = ContactsMap::buildContactInfo(std::filesystem::path(*vcf), region);
        names = std::move(info.names);
        contactIDs = std::move(info.contactIDs);
    }
    const auto conversations = Conversations::list(db, false, names, contactIDs, {}, stitch, region);
    for (const Conversation& conversation : conversations)
        writeLine(std::cout, conversationJson(conversation));
    return 0;
}

const Registration registration{
    Command{"conversations", "DB [--contacts VCF] [--stitch exact|fuzzy] [--region CC]",
            "the conversation list as JSON Lines, newest first (stitching fuzzy unless exact is asked)", run}};

}  // namespace
}  // namespace ostrel::kit
