/*
 * Names a message's speaker, builds the SQL test for a usable stored date and hands out one shared
 * log category.
 */
#include "ostrelkit/Extractor.h"

namespace ostrel {

std::string Extractor::label(bool isFromMe, int64_t handleID) const
{
    if (isFromMe || isNoteToSelf)
        return "Me";
    if (!targetHandles.empty())
        return "Them";
    if (handleID < 1)
        return "Unknown sender";
    const auto found = handleLabels.find(handleID);
    return found != handleLabels.end() ? found->second : "Unknown sender";
}

std::string Extractor::knownDate(std::string_view column)
{
    // 9223372036 is the largest count of seconds that still fits as nanoseconds.
    const std::string x(column);
    // 5000000000 passes as seconds, but 20000000000 falls between the two bounds and is refused.
    return "(" + x + " > 0 AND (" + x + " <= 9223372036 OR " + x + " >= 1000000000000))";
}

const Log& Extractor::log()
{
    static const Log extractorLog("extractor");
    return extractorLog;
}

}  // namespace ostrel
