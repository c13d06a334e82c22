#pragma once

#include "ostrelkit/Participant.h"
#include "ostrelkit/Text.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::Conversations {

// The key of one chat row: its guid when it has a non-empty one, else "rowid:" and the
// row id ("rowid:42").
std::string chatKey(const std::optional<std::string>& guid, int64_t chatID);

// A conversation's id: "chat:" followed by the smallest of its chat keys in text order,
// or "chat:" alone when it has none.
std::string conversationID(const TextSet& chatKeys);

// Contact names by participant identifier (a normalized handle).
using Names = std::map<std::string, std::string>;

// A short label for each participant's handle row id that tells the group's members
// apart: the first name alone, the first name and last initial ("Sam K.") when first
// names clash, the full name when even those clash; the display number without a name.
std::map<int64_t, std::string> groupSpeakerLabels(const std::vector<Participant>& participants, const Names& names);

// Writes the speaker labels into the participants; with no names at all, labels stay.
void relabel(std::vector<Participant>& participants, const Names& names);

// A North American number in any punctuation, with or without its country code, as
// "(415) 555-0100"; every other handle as stored.
std::string displayNumber(std::string_view handle);

}  // namespace ostrel::Conversations
