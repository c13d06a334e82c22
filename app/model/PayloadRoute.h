#pragma once

// The road the user is offered for a measured payload and the selected prompt: paste it
// when it fits one message, otherwise a road chosen by the prompt's kind and by whether
// the payload fits the target's context at all.

#include "ostrelkit/fit/TokenMeter.h"
#include "ostrelkit/prompts/Prompt.h"

#include <optional>
#include <string_view>

namespace ostrel {

enum class PayloadRoute { fits, overNoPrompt, overNeedleUpload, overHolisticNarrow, overCapacity };

// No meter, or tokens within the plan's paste limit: fits. Over it: overCapacity when the
// API context is below 1 or below the tokens; else by the prompt.
PayloadRoute payloadRoute(const std::optional<TokenMeter>& meter, const std::optional<Prompt>& prompt);

std::string_view rawValue(PayloadRoute route);

}  // namespace ostrel
