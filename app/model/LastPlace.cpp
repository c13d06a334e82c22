/*
 * Saves the open conversation and its date choice to the settings and finds them again in a later
 * list. Only a keyed digest of the id is written, so restore cannot read the id back; it digests
 * each candidate and compares. The store must therefore be built with the same key on both
 * occasions.
 */
#include "app/model/LastPlace.h"

#include "app/model/SettingsDates.h"

#include "ostrelkit/base/Digest.h"

namespace ostrel {

std::string LastPlaceStore::digest(std::string_view text) const
{
    return Digest::hex(Digest::hmacSha256(key_, text));
}

void LastPlaceStore::save(const std::optional<std::string>& conversationID, DatePreset preset,
                          const std::optional<DateRange>& customRange)
{
    // No open conversation clears all four settings, so a later restore finds nothing.
    if (!conversationID) {
        forget();
        return;
    }
    defaults_->setString(conversationKey, digest(*conversationID));
    defaults_->setString(presetKey, rawValue(preset));
    if (preset == DatePreset::custom && customRange) {
        writeDate(*defaults_, rangeStartKey, customRange->lower);
        writeDate(*defaults_, rangeEndKey, customRange->upper);
    } else {
        // Drops the dates of an earlier custom range, so they cannot outlive the preset they
        // belonged to.
        defaults_->remove(rangeStartKey);
        defaults_->remove(rangeEndKey);
    }
}

std::optional<LastPlace> LastPlaceStore::restore(const std::vector<Conversation>& conversations) const
{
    const std::optional<std::string> stored = defaults_->string(conversationKey);
    if (!stored)
        return std::nullopt;
    const Conversation* found = nullptr;
    for (const Conversation& conversation : conversations)
        if (digest(conversation.id) == *stored) {
            found = &conversation;
            break;
        }
    // Runs only if no current id matched, so an exact id anywhere in the list beats a chat key
    // earlier in it. The null test in the loop condition ends the outer loop, as the break leaves
    // only the inner one.
    for (size_t i = 0; found == nullptr && i < conversations.size(); ++i)
        for (const std::string& guid : conversations[i].chatGUIDs)
            if (digest("chat:" + guid) == *stored) {
                found = &conversations[i];
                break;
            }
    for (size_t i = 0; found == nullptr && i < conversations.size(); ++i)
        for (const std::string& legacy : conversations[i].legacyIDs)
            if (digest(legacy) == *stored) {
                found = &conversations[i];
                break;
            }
    if (found == nullptr)
        return std::nullopt;

    LastPlace place{found->id, DatePreset::all, std::nullopt};
    // A missing or unknown preset falls back to all dates, while the conversation is still
    // restored.
    if (const std::optional<std::string> preset = defaults_->string(presetKey))
        place.preset = datePresetFromRawValue(*preset).value_or(DatePreset::all);
    if (place.preset == DatePreset::custom) {
        const std::optional<Date> start = readDate(*defaults_, rangeStartKey);
        const std::optional<Date> end = readDate(*defaults_, rangeEndKey);
        // A custom preset needs both dates in order; equal dates pass. Otherwise the preset
        // becomes all, so a restored custom preset always carries a range.
        if (start && end && *start <= *end)
            place.customRange = DateRange{*start, *end};
        else
            place.preset = DatePreset::all;
    }
    return place;
}

void LastPlaceStore::forget()
{
    defaults_->remove(conversationKey);
    defaults_->remove(presetKey);
    defaults_->remove(rangeStartKey);
    defaults_->remove(rangeEndKey);
}

}  // namespace ostrel
