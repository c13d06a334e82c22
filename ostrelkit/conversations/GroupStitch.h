#pragma once

// The rule by which group chats that are one group are merged.

namespace ostrel {

// How group chats that are the same group are merged: `exact` only when they are the same
// people or linked by a group id; `fuzzy` also across changes of membership.
enum class GroupStitch { exact, fuzzy };

}  // namespace ostrel
