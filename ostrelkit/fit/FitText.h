#pragma once

// The fit sentence of the page: whether the payload fits the chosen AI.

#include "ostrelkit/fit/FitAnswer.h"
#include "ostrelkit/fit/FitInputs.h"

#include <string>
#include <string_view>

namespace ostrel::FitText {

FitAnswer answer(const FitInputs& inputs);
// "Fits in one ChatGPT Free message." and the like; the first three answers ignore the target.
std::string sentence(FitAnswer answer, std::string_view target);
// The chosen target's name, with the plan's name after a space when the target has a plan choice.
std::string targetLabel(const FitInputs& inputs);

}  // namespace ostrel::FitText
