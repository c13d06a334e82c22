#pragma once

// How the commands that list conversations print one: every field of the conversation
// and of its participants, in the order the type declares them.

#include "ostrelkit/conversations/Conversation.h"
#include "tools/kit/Output.h"

namespace ostrel::kit {

Json participantJson(const Participant& participant);
Json conversationJson(const Conversation& conversation);

}  // namespace ostrel::kit
