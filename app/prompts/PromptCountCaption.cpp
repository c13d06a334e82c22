/*
 * Turns a count and its limit into the shown and spoken captions.
 */
#include "app/prompts/PromptCountCaption.h"

#include "ostrelkit/fit/ScopeText.h"

namespace ostrel {

std::optional<PromptCountCaption> PromptCountCaption::of(size_t count, size_t limit)
{
    // Adding avoids unsigned wrap-around for limits below 400. With limit 4000, 3599 gives nothing
    // and 3600 the first caption.
    if (count + warningSpan < limit)
        return std::nullopt;
    const auto grouped = [](size_t value) {
        return QString::fromStdString(ScopeText::groupedNumber(static_cast<int64_t>(value)));
    };
    return PromptCountCaption{grouped(count) + QStringLiteral(" of ") + grouped(limit),
                              QStringLiteral("%1 of %2 characters").arg(count).arg(limit), count >= limit};
}

}  // namespace ostrel
