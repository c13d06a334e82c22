/*
 * Tests in a fixed order: the paste limit, then capacity, then the prompt, so a payload too large
 * for the API window is overCapacity even without a prompt.
 */
#include "app/model/PayloadRoute.h"

namespace ostrel {

PayloadRoute payloadRoute(const std::optional<TokenMeter>& meter, const std::optional<Prompt>& prompt)
{
    if (!meter || meter->tokens <= pasteLimit(meter->window))
        return PayloadRoute::fits;
    // Tokens equal to the window still pass.
    if (meter->apiWindow < 1 || meter->apiWindow < meter->tokens)
        return PayloadRoute::overCapacity;
    if (!prompt)
        return PayloadRoute::overNoPrompt;
    return prompt->kind == PromptKind::needle ? PayloadRoute::overNeedleUpload : PayloadRoute::overHolisticNarrow;
}

std::string_view rawValue(PayloadRoute route)
{
    switch (route) {
    case PayloadRoute::fits: return "fits";
    case PayloadRoute::overNoPrompt: return "overNoPrompt";
    case PayloadRoute::overNeedleUpload: return "overNeedleUpload";
    case PayloadRoute::overHolisticNarrow: return "overHolisticNarrow";
    case PayloadRoute::overCapacity: return "overCapacity";
    }
    // Reached only by a value outside the enumerators.
    return "fits";
}

}  // namespace ostrel
