/*
 * Turns a span of records into the altered copies an export hands on, leaving the input as it was.
 * The functions that end in "Records" only choose the arguments: a null redactions pointer or a
 * real one, and group details that are absent, given or derived from a conversation. prepare does
 * the work in a fixed order: it filters by scope, scrubs identities, derives aliases and effective
 * redactions from the scrubbed records, then rewrites one record at a time. Messages can drop out
 * on the way, so the result may be shorter than the filtered list.
 */
#include "ostrelkit/transcript/Export.h"

#include "ostrelkit/redaction/BodySplice.h"
#include "ostrelkit/scrubbing/IdentityScrub.h"
#include "ostrelkit/transcript/NameMatcher.h"
#include "ostrelkit/transcript/Transcript.h"

namespace ostrel {
namespace {

// A label without an alias comes back as the very reference passed in, so the label must outlive
// the result. In prepare this can make an assignment of a string to itself, which std::string
// allows.
const std::string& aliasOf(const Transcript::AliasMap& aliases, const std::string& label)
{
    const auto found = aliases.find(label);
    return found != aliases.end() ? found->second : label;
}

}  // namespace

std::vector<MessageRecord> Export::prepare(std::span<const MessageRecord> records, const Scope& scope,
                                           const RedactionSet* redactions,
                                           const std::optional<Transcript::GroupRenderInfo>& group)
{
    std::vector<MessageRecord> inRange = Export::records(records, scope);
    // The scrub reads inRange here, so it has to be built before the next statement moves that
    // vector away.
    const IdentityScrub identity(scope.enabledScrubbers, scope.enabledDetectors, inRange, group);
    const std::vector<MessageRecord> scrubbed = identity.records(std::move(inRange));
    const Transcript::KnownNames knownNames = identity.knownNames(scope.knownNames);
    // Aliases are keyed by the labels found after scrubbing, because those are the labels the loop
    // below looks up.
    const Transcript::AliasMap aliases =
        scope.anonymizeSpeakers ? Transcript::anonymizationMap(scrubbed, knownNames) : Transcript::AliasMap{};

    // The effective redactions and the name matcher are made once for the whole list.
    std::optional<RedactionSet> effective;
    std::optional<NameMatcher> matcher;
    // Without a redactions pointer, effective stays empty and the removal ranges are not computed
    // either: the bodies then carry only the identity scrub and, if asked for, the placeholder
    // stripping.
    if (redactions != nullptr) {
        effective = folded(*redactions, removals(scrubbed, scope.enabledScrubbers), scrubbed);
        if (scope.anonymizeSpeakers)
            matcher.emplace(aliases, knownNames);
    }

    std::vector<MessageRecord> prepared;
    prepared.reserve(scrubbed.size());
    for (const MessageRecord& record : scrubbed) {
        // Offsets in the splicing calls count UTF-16 units, not bytes of record.text; one
        // character beyond the basic plane counts as two.
        const U16String text = toUtf16(record.text);
        const bool strip = scope.trim.dropAttachmentPlaceholders && record.hadAttachment;
        // A message that held nothing but placeholders is left out altogether. This is decided
        // before any redaction is looked at, so it holds for both kinds of export.
        if (strip && BodySplice::apply(text, Transcript::placeholderStripSubstitutions(text)).empty())
            continue;

        std::string body;
        if (!effective) {
            body = strip ? toUtf8(BodySplice::apply(text, Transcript::placeholderStripSubstitutions(text))) : record.text;
        } else {
            // A message redacted from end to end is dropped too, so it leaves no empty record
            // behind.
            if (BodySplice::coversWholeMessage(record.guid, static_cast<int64_t>(text.size()), *effective))
                continue;
            // Stripping is handed over together with the redactions, so both are worked out
            // against the same unaltered text and spliced in one pass; stripping first would shift
            // the redaction offsets.
            const auto subs =
                BodySplice::substitutions(text, record.guid, *effective, matcher ? &*matcher : nullptr, strip);
            body = subs.empty() ? record.text : toUtf8(BodySplice::apply(text, subs));
        }

        MessageRecord copy = record;
        copy.text = std::move(body);
        if (scope.trim.dropReactions)
            copy.reactions.clear();
        if (scope.anonymizeSpeakers) {
            copy.speaker = aliasOf(aliases, copy.speaker);
            for (Reaction& reaction : copy.reactions)
                reaction.by = aliasOf(aliases, reaction.by);
        }
        prepared.push_back(std::move(copy));
    }
    return prepared;
}

std::vector<MessageRecord> Export::preparedRecords(std::span<const MessageRecord> records, const Scope& scope)
{
    return prepare(records, scope, nullptr, std::nullopt);
}

std::vector<MessageRecord> Export::unredactedPreparedRecords(std::span<const MessageRecord> records, const Scope& scope)
{
    return prepare(records, scope, nullptr, std::nullopt);
}

std::vector<MessageRecord> Export::unredactedPreparedRecords(std::span<const MessageRecord> records, const Scope& scope,
                                                             const std::optional<Transcript::GroupRenderInfo>& group)
{
    return prepare(records, scope, nullptr, group);
}

std::vector<MessageRecord> Export::unredactedPreparedRecords(std::span<const MessageRecord> records,
                                                             const Conversation& conversation,
                                                             const std::map<int64_t, std::string>& labels,
                                                             const Scope& scope)
{
    // The scope belongs to the caller, so the joined names go into a copy. They combine what the
    // conversation and labels supply with the names the scope already had.
    Scope named = scope;
    named.knownNames = knownNames(conversation, labels, scope.knownNames);
    return prepare(records, named, nullptr, groupRenderInfo(conversation));
}

std::vector<MessageRecord> Export::preparedRedactedRecords(std::span<const MessageRecord> records, const Scope& scope,
                                                           const RedactionSet& redactions)
{
    return prepare(records, scope, &redactions, std::nullopt);
}

std::vector<MessageRecord> Export::preparedRedactedRecords(std::span<const MessageRecord> records, const Scope& scope,
                                                           const RedactionSet& redactions,
                                                           const std::optional<Transcript::GroupRenderInfo>& group)
{
    return prepare(records, scope, &redactions, group);
}

std::vector<MessageRecord> Export::preparedRedactedRecords(std::span<const MessageRecord> records,
                                                           const Conversation& conversation,
                                                           const std::map<int64_t, std::string>& labels,
                                                           const Scope& scope, const RedactionSet& redactions)
{
    Scope named = scope;
    named.knownNames = knownNames(conversation, labels, scope.knownNames);
    return prepare(records, named, &redactions, groupRenderInfo(conversation));
}

}  // namespace ostrel
