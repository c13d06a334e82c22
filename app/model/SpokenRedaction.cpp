#include "app/model/SpokenRedaction.h"

namespace ostrel::SpokenText {

std::optional<std::string> redactionChange(int64_t before, int64_t after)
{
    if (after == before + 1)
        return "Redacted";
    if (after > before)
        return "Redacted " + std::to_string(after - before) + " items";
    if (after < before)
        return "Unredacted";
    return std::nullopt;
}

}  // namespace ostrel::SpokenText
