/*
 * Produces the shown text of one message by applying its redactions and, when aliases are given,
 * its name replacements. Both public functions go through one helper and differ in whether they
 * pass it a matcher.
 */
#include "ostrelkit/transcript/NameMatcher.h"
#include "ostrelkit/transcript/Transcript.h"

namespace ostrel::Transcript {
namespace {

std::optional<std::string> body(const MessageRecord& record, const RedactionSet& redactions, const NameMatcher* names)
{
    const U16String text = toUtf16(record.text);
    if (BodySplice::coversWholeMessage(record.guid, static_cast<int64_t>(text.size()), redactions))
        return std::nullopt;
    // Ranges count UTF-16 units, hence the converted text; without substitutions the stored text
    // is returned unconverted.
    const auto subs = BodySplice::substitutions(text, record.guid, redactions, names, false);
    if (subs.empty())
        return record.text;
    return toUtf8(BodySplice::apply(text, subs));
}

}  // namespace

std::optional<std::string> redactedText(const MessageRecord& record, const RedactionSet& redactions)
{
    return body(record, redactions, nullptr);
}

std::optional<std::string> renderedBody(const MessageRecord& record, const RedactionSet& redactions,
                                        const AliasMap& aliases)
{
    if (aliases.empty())
        return body(record, redactions, nullptr);
    // This matcher knows only the speaker labels in the map and is built anew on each call.
    const NameMatcher names(aliases, {});
    return body(record, redactions, &names);
}

}  // namespace ostrel::Transcript
