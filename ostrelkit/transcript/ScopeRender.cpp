#include "ostrelkit/transcript/ScopeRender.h"

#include "ostrelkit/transcript/Transcript.h"

#include <unicode/timezone.h>

#include <memory>
#include <set>
#include <vector>

namespace ostrel {
namespace {

MessageRecord probe(std::string guid, Date date, const std::string& speaker, bool isTarget)
{
    return {.guid = std::move(guid), .date = date, .speaker = speaker, .isTarget = isTarget, .text = "x"};
}

}  // namespace

bool ScopeRender::namesAreUnchanged(std::span<const MessageRecord> records, const std::string& number,
                                    const Export::Scope& scope,
                                    const std::optional<Transcript::GroupRenderInfo>& group,
                                    std::span<const Transcript::SystemEvent> events)
{
    // With no scrubber or detector enabled there is nothing to compare.
    if (scope.enabledScrubbers.isEmpty() && scope.enabledDetectors.isEmpty())
        return true;
    // The code below reads the first and last record and the first name, which exist only when
    // there are records.
    if (records.empty())
        return true;

    std::vector<std::string> names;
    std::set<std::string> seen;
    const auto note = [&](const std::string& name) {
        if (seen.insert(name).second)
            names.push_back(name);
    };
    for (const MessageRecord& record : records) {
        note(record.speaker);
        for (const Reaction& reaction : record.reactions)
            note(reaction.by);
    }

    std::vector<MessageRecord> probes;
    probes.reserve(names.size() + 1);
    for (size_t i = 0; i < names.size(); ++i)
        probes.push_back(probe("probe" + std::to_string(i), records.front().date, names[i], names[i] != "Me"));
    // This extra probe carries the last date, so the probes span the same period as the records;
    // three names make four probes.
    probes.push_back(probe("probe-end", records.back().date, names.front(), false));

    Export::Scope probeScope;
    probeScope.trim = Transcript::TrimOptions::none;
    probeScope.anonymizeSpeakers = false;
    probeScope.showSystemEvents = true;
    probeScope.enabledScrubbers = scope.enabledScrubbers;
    probeScope.enabledDetectors = scope.enabledDetectors;

    const RedactionSet none;
    const Export::Rendered a = Export::render({
        .records = probes,
        .number = number,
        .formats = {Export::Format::txt},
        .scope = probeScope,
        .redactions = &none,
        .detect = false,
        .group = group,
        .systemEvents = events,
        .threads = 1,
    });
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    const Transcript::KnownNames noNames;
    const Transcript::RenderResult b = Transcript::compactText({
        .records = probes,
        .number = number,
        .trim = Transcript::TrimOptions::none,
        .redactions = &none,
        .detected = {},
        .anonymize = false,
        .group = group,
        .systemEvents = events,
        .knownNames = &noNames,
        .timeZone = zone.get(),
        .noteToSelf = false,
    });
    // Without a text from the Export render the answer is false, as it is for any difference.
    return a.txt && *a.txt == toUtf8(b.text());
}

}  // namespace ostrel
