#pragma once

#include "ostrelkit/Text.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::Conversations {

// The key of one chat row: its guid when it has a non-empty one, else "rowid:" and the
// row id ("rowid:42").
std::string chatKey(const std::optional<std::string>& guid, int64_t chatID);

// A conversation's id: "chat:" followed by the smallest of its chat keys in text order,
// or "chat:" alone when it has none.
std::string conversationID(const TextSet& chatKeys);

}  // namespace ostrel::Conversations
