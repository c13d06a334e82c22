/*
 * Decides at construction which labels get a number, then rewrites copies of the transcript's
 * parts from that one map. Whole labels (speakers, reaction authors, members, name keys) are
 * looked up with replacement(), while free text goes through text(), which swaps labels inside the
 * string and then cuts out what the finders still hit. The map is filled only in the constructor
 * and the other methods just read it, so a label has the same number in each part. With both
 * category sets empty, the input comes back unchanged.
 */
#include "ostrelkit/scrubbing/IdentityScrub.h"

#include "ostrelkit/redaction/BodySplice.h"
#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/scrubbing/SecretScrubber.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <unordered_map>

namespace ostrel {
namespace {

// The order built here fixes the numbering: first occurrence in the records, then current members,
// then former ones. Reordering the loops would renumber people.
std::vector<std::string> collectLabels(std::span<const MessageRecord> records,
                                       const std::optional<Transcript::GroupRenderInfo>& group)
{
    std::vector<std::string> labels;
    // The keys view strings owned by `records` and `group`, which outlive this call; only the
    // returned list holds copies.
    std::unordered_map<std::string_view, bool> seen;  // the same label comes back on every line
    const auto add = [&](const std::string& label) {
        if (seen.emplace(label, true).second)
            labels.push_back(label);
    };
    for (const MessageRecord& record : records) {
        add(record.speaker);
        for (const Reaction& reaction : record.reactions)
            add(reaction.by);
    }
    if (group) {
        for (const std::string& label : group->participantLabels)
            add(label);
        for (const std::string& label : group->formerLabels)
            add(label);
    }
    return labels;
}

}  // namespace

IdentityScrub::IdentityScrub(ScrubberCategorySet categories, SecretCategorySet detectors,
                             const std::vector<std::string>& labels)
    : categories_(categories), detectors_(detectors)
{
    if (isInactive())
        return;
    // Holds the labels as given, identifying or not, so that a made-up name never equals one
    // already in use.
    TextSet taken(labels.begin(), labels.end());
    TextSet seen;
    int number = 1;
    for (const std::string& label : labels) {
        if (!seen.insert(label).second)
            continue;
        // These two stay readable whatever the categories would find in them.
        if (label == "Me" || label == "Them")
            continue;
        const bool identifies = isIdentifier(label, categories_) ||
                                (!detectors_.isEmpty() && !SecretDetector::ranges(std::string_view(label), detectors_).empty());
        if (!identifies)
            continue;
        // With phone and email on and the labels "555-0100", "Member 1", "x@y", the first
        // candidate "Member 1" is taken, so "555-0100" becomes "Member 2"; the number then moves
        // to 3 and "x@y" becomes "Member 3".
        std::string candidate = "Member " + std::to_string(number);
        while (taken.contains(candidate))
            candidate = "Member " + std::to_string(++number);
        labelMap_.emplace(textKey(label), std::move(candidate));
        ++number;
    }
}

// Collecting is skipped when both sets are empty, since the delegated constructor would return
// before reading the labels.
IdentityScrub::IdentityScrub(ScrubberCategorySet categories, SecretCategorySet detectors,
                             std::span<const MessageRecord> records,
                             const std::optional<Transcript::GroupRenderInfo>& group)
    : IdentityScrub(categories, detectors,
                    categories.isEmpty() && detectors.isEmpty() ? std::vector<std::string>{}
                                                                : collectLabels(records, group))
{
}

const std::string* IdentityScrub::replacement(std::string_view label) const
{
    if (labelMap_.empty())
        return nullptr;
    // The map is keyed by NFC form. ASCII text is already its own NFC form, so it can be looked up
    // as it stands; other labels must go through textKey() or an equal label in another spelling
    // would be missed.
    const auto found = labelMap_.find(isAscii(label) ? std::string(label) : textKey(label));
    return found != labelMap_.end() ? &found->second : nullptr;
}

std::vector<MessageRecord> IdentityScrub::records(std::vector<MessageRecord> out) const
{
    if (labelMap_.empty())
        return out;
    // Speakers repeat on nearly every line: look each distinct label up once.
    std::unordered_map<std::string, const std::string*> cache;
    const auto replaced = [&](const std::string& label) {
        const auto [entry, added] = cache.try_emplace(label, nullptr);
        // A null entry is a result too: `added` tells a label without a replacement from one not
        // looked up yet. The cached pointers lead into `labelMap_`, which does not change here.
        if (added)
            entry->second = replacement(label);
        return entry->second;
    };
    for (MessageRecord& record : out) {
        if (const std::string* speaker = replaced(record.speaker))
            record.speaker = *speaker;
        for (Reaction& reaction : record.reactions)
            if (const std::string* by = replaced(reaction.by))
                reaction.by = *by;
    }
    return out;
}

std::optional<Transcript::GroupRenderInfo> IdentityScrub::group(
    const std::optional<Transcript::GroupRenderInfo>& group) const
{
    // Tests for inactivity rather than an empty label map, because the group name can hold
    // something to remove even when no label was numbered.
    if (!group || isInactive())
        return group;
    Transcript::GroupRenderInfo out = *group;
    out.name = text(group->name);
    for (auto* labels : {&out.participantLabels, &out.formerLabels})
        for (std::string& label : *labels)
            if (const std::string* replaced = replacement(label))
                label = *replaced;
    return out;
}

std::vector<Transcript::SystemEvent> IdentityScrub::events(std::span<const Transcript::SystemEvent> events) const
{
    std::vector<Transcript::SystemEvent> out(events.begin(), events.end());
    if (isInactive())
        return out;
    for (Transcript::SystemEvent& event : out)
        event.line = text(event.line);
    return out;
}

// Labels are replaced first and the finders run on the result, so a known phone number reads as
// its member name and not as a removal token.
std::string IdentityScrub::text(std::string_view text) const
{
    if (isInactive())
        return std::string(text);
    std::vector<std::pair<const std::string*, const std::string*>> entries;
    for (const auto& [label, member] : labelMap_)
        entries.emplace_back(&label, &member);
    // Longest first, because one label may be part of another: with "555-0100" and "+1 555-0100",
    // the short one going first would leave "+1 Member 1" behind. The stable sort keeps equally
    // long labels in the map's key order, so the result is repeatable.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return graphemeCount(std::string_view(*a.first)) > graphemeCount(std::string_view(*b.first));
    });
    std::string running(text);
    for (const auto& [label, member] : entries) {
        // An empty string is found at every position, so the loop below would keep inserting and
        // never end.
        if (label->empty())
            continue;
        // The search resumes behind the inserted name, so a label that occurs in its own
        // replacement is not replaced again.
        for (size_t at = running.find(*label); at != std::string::npos; at = running.find(*label, at + member->size())) {
            running.replace(at, label->size(), *member);
        }
    }

    // The ranges count UTF-16 units of the text after replacement, so they must be taken from and
    // applied to this same string.
    const U16String scrubbed = toUtf16(running);
    std::vector<IntRange> hide = SecretScrubber::ranges(U16View(scrubbed), categories_);
    if (!detectors_.isEmpty())
        for (const IntRange& range : SecretDetector::ranges(U16View(scrubbed), detectors_))
            hide.push_back(range);
    if (hide.empty())
        return running;
    return toUtf8(BodySplice::apply(scrubbed, BodySplice::mergedRedactions(std::move(hide))));
}

Transcript::KnownNames IdentityScrub::knownNames(const Transcript::KnownNames& knownNames) const
{
    if (labelMap_.empty())
        return knownNames;
    Transcript::KnownNames out;
    for (const auto& [key, names] : knownNames) {
        const std::string* replaced = replacement(key);
        // Appends instead of assigning: should two keys lead to the same label, their names are
        // pooled and neither list is lost.
        auto& list = out[replaced != nullptr ? *replaced : key];
        list.insert(list.end(), names.begin(), names.end());
    }
    return out;
}

bool IdentityScrub::isIdentifier(std::string_view label, ScrubberCategorySet categories)
{
    // Three digits are enough here, while SecretScrubber::ranges wants four before it looks for
    // phones, so "911" counts as an identifier. The first letter ends this test, as in "Room 101",
    // and the label goes on to the checks below.
    if (categories.contains(ScrubberCategory::phone)) {
        bool letter = false;
        int digits = 0;
        const auto* bytes = reinterpret_cast<const uint8_t*>(label.data());
        const auto length = static_cast<int32_t>(label.size());
        for (int32_t i = 0; i < length && !letter;) {
            UChar32 scalar;
            U8_NEXT_OR_FFFD(bytes, i, length, scalar);
            letter = isLetter(static_cast<char32_t>(scalar));
            if (decimalDigitValue(static_cast<char32_t>(scalar)))
                ++digits;
        }
        if (!letter && digits >= 3)
            return true;
    }
    if (categories.contains(ScrubberCategory::email) && label.find('@') != std::string_view::npos)
        return true;
    return !SecretScrubber::ranges(label, categories).empty();
}

}  // namespace ostrel
