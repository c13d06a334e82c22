/*
 * Pairs each received copy of a sent note with that note, then keeps only the note. echoes finds
 * the pairs by equal text and close dates; applyNoteToSelf drops the copies from the records, logs
 * them as skipped and renumbers indexByGUID to match. This has to happen before reactions are
 * attached, since a reaction already placed on a copy would be dropped with it.
 */
#include "ostrelkit/extraction/Extractor.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace ostrel {
namespace {

// A received copy repeats a sent note when it arrives within this many seconds of it.
constexpr double echoWindowSeconds = 60;

}  // namespace

// Maps the position of a copy to the position of its note. The lookup keys are views into the
// records' text, so the records must not change during the search; the result holds positions
// only.
std::map<size_t, size_t> Extractor::echoes(const std::vector<MessageRecord>& records, const std::vector<bool>& incoming)
{
    // Sent notes by their exact rendered text, earliest first.
    std::unordered_map<std::string_view, std::deque<size_t>> sentByText;
    for (size_t i = 0; i < records.size() && i < incoming.size(); ++i)
        if (!incoming[i])
            sentByText[records[i].text].push_back(i);

    std::map<size_t, size_t> copies;
    for (size_t j = 0; j < records.size() && j < incoming.size(); ++j) {
        if (!incoming[j])
            continue;
        const auto found = sentByText.find(records[j].text);
        if (found == sentByText.end())
            continue;
        auto& sent = found->second;
        for (auto at = sent.begin(); at != sent.end(); ++at) {
            // The distance counts in both directions, and exactly 60 seconds still matches. With
            // equal notes at 0 and 50 and copies at 1 and 51, the second copy would match the note
            // at 0 again if the first had not used it up.
            if (std::fabs(records[*at].date.unixSeconds - records[j].date.unixSeconds) <= echoWindowSeconds) {
                copies.emplace(j, *at);
                sent.erase(at);  // each sent note absorbs one copy
                break;
            }
        }
    }
    return copies;
}

void Extractor::applyNoteToSelf(ExtractionState& state)
{
    const std::map<size_t, size_t> copies = echoes(state.records, state.incoming);
    if (copies.empty())
        return;
    for (const auto& [copy, original] : copies) {
        // Reactions aimed at the copy land on the note it repeats.
        if (const auto& guid = state.records[copy].guid)
            state.indexByGUID[*guid] = original;
        state.skipped.push_back(SkippedMessage{state.records[copy].date, SkippedMessage::Reason::echo});
    }

    // Old position to new, with SIZE_MAX for a dropped copy. If record 1 of three repeats record
    // 0, this becomes 0, SIZE_MAX, 1. The redirects above store old positions, so they must be
    // made before the index is renumbered.
    std::vector<size_t> newPlace(state.records.size(), SIZE_MAX);
    std::vector<MessageRecord> kept;
    kept.reserve(state.records.size() - copies.size());
    for (size_t i = 0; i < state.records.size(); ++i) {
        if (copies.contains(i))
            continue;
        newPlace[i] = kept.size();
        kept.push_back(std::move(state.records[i]));
    }
    for (auto entry = state.indexByGUID.begin(); entry != state.indexByGUID.end();) {
        const size_t position = entry->second;
        if (position < newPlace.size() && newPlace[position] != SIZE_MAX) {
            entry->second = newPlace[position];
            ++entry;
        } else {
            entry = state.indexByGUID.erase(entry);
        }
    }
    state.records = std::move(kept);
}

}  // namespace ostrel
