/*
 * Decides how much of an insertion fits under a cap, counting graphemes but measuring positions in
 * UTF-16 units.
 */
#include "app/prompts/PromptCap.h"

#include "ostrelkit/base/Text.h"

#include <algorithm>

namespace ostrel {
namespace {

U16View view(QStringView text)
{
    return U16View(text.utf16(), static_cast<size_t>(text.size()));
}

}  // namespace

size_t PromptCap::count(QStringView text)
{
    return graphemeCount(view(text));
}

PromptCap::Decision PromptCap::decide(QStringView current, qsizetype from, qsizetype length, QStringView inserted,
                                      size_t cap)
{
    // The start is clamped first because it bounds the length: in 10 units, from 8 with length 5
    // becomes length 2.
    from = std::clamp<qsizetype>(from, 0, current.size());
    length = std::clamp<qsizetype>(length, 0, current.size() - from);
    return decide(count(current), current.mid(from, length), inserted, cap);
}

PromptCap::Decision PromptCap::decide(size_t currentCount, QStringView replaced, QStringView inserted, size_t cap)
{
    // Signed, since a text may already exceed the cap: 3990 characters less 5 replaced leaves 15,
    // while 4100 less 20 gives -80.
    const auto allowance = static_cast<long long>(cap) - static_cast<long long>(currentCount) +
                           static_cast<long long>(count(replaced));
    if (allowance < 0)
        return Decision{false, true, 0};
    const size_t fitting = graphemePrefixLength(view(inserted), static_cast<size_t>(allowance));
    if (fitting == static_cast<size_t>(inserted.size()))
        return Decision{};
    return Decision{false, true, static_cast<qsizetype>(fitting)};
}

}  // namespace ostrel
