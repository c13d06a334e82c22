/*
 * Collects reaction rows as raw reactions, then places the netted result on the messages they
 * target. routeReaction handles one row at a time and appends to rawReactions or skipped; once the
 * rows are in, attachReactions nets them and attachNettedReactions finds each target through
 * indexByGUID. That index must match the current order of the records by then, and pollOptions
 * must be filled before a vote is routed, or the vote loses its option names.
 */
#include "ostrelkit/extraction/Extractor.h"

#include "ostrelkit/archives/AppMessage.h"
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/base/Text.h"

#include <algorithm>

namespace ostrel {
namespace {

// Them first, then Me, then everyone else.
int reactorGroup(const std::string& by)
{
    if (by == "Them")
        return 0;
    if (by == "Me")
        return 1;
    return 2;
}

}  // namespace

// Builds two identities for the reactor: a key for netting and a label for display. In a note to
// self both directions share the key "me"; with target handles set, each incoming row becomes
// "them" whatever its handle; otherwise handle 7 gives "h7".
void Extractor::routeReaction(const MessageRow& row, const Reactions::Kind& kind, int64_t sequence,
                              ExtractionState& state) const
{
    using Family = Reactions::Kind::Family;

    if (kind.family() == Family::unknown) {
        log().info("skipped a row with associated_message_type " + std::to_string(row.associatedType));
        state.skipped.push_back(SkippedMessage{row.knownDate(), SkippedMessage::Reason::unknownReaction});
        return;
    }

    // Who reacted, by the speaker rule, with a key that stays the same across the rows of
    // one person.
    std::string who;
    if (row.isFromMe || isNoteToSelf)
        who = "me";
    else if (!targetHandles.empty())
        who = "them";
    else
        who = "h" + std::to_string(row.handleID);
    const std::string reactorLabel = label(row.isFromMe, row.handleID);

    const Reactions::Target target = Reactions::target(row.associatedGUID.value_or(std::string()));

    std::string reactorKey;
    std::string emoji;
    bool isRemove = false;
    switch (kind.family()) {
    case Family::sticker:
        // Stickers pile up: each row stands alone.
        reactorKey = "sticker:" + std::to_string(row.rowid);
        emoji = "sticker";
        break;
    case Family::pollVote: {
        std::vector<std::string> chosen;
        const auto poll = state.pollOptions.find(target.guid);
        if (poll != state.pollOptions.end() && row.payload) {
            // Option ids the poll does not know are left out. Choices Tea and Soup give "voted
            // Tea, Soup"; with no known poll, payload or option the text is just "voted".
            for (const std::string& id : AppMessage::votes(*row.payload))
                if (const auto option = poll->second.find(id); option != poll->second.end())
                    chosen.push_back(option->second);
        }
        emoji = "voted";
        for (size_t i = 0; i < chosen.size(); ++i)
            emoji += (i == 0 ? " " : ", ") + chosen[i];
        reactorKey = "vote:" + who;
        break;
    }
    case Family::addedTapback:
    case Family::removedTapback:
        // A sticker tapback is a family of its own: it does not replace a tapback.
        reactorKey = (kind.type() == 2007 ? "sticker-tapback:" : "tapback:") + who;
        emoji = Reactions::emoji(kind.type(), row.associatedEmoji);
        // Adding and removing build the same key for one person, so this flag is what tells the
        // two apart.
        isRemove = kind.family() == Family::removedTapback;
        break;
    case Family::unknown:
        return;
    }

    // A row whose date yields no nanoseconds is kept with time 0, not dropped.
    state.rawReactions.push_back(RawReaction{ChatDatabase::storedNanoseconds(row.rawDate).value_or(0), sequence,
                                             target.guid, target.part, std::move(reactorKey), reactorLabel,
                                             std::move(emoji), isRemove});
}

void Extractor::attachReactions(ExtractionState& state)
{
    attachNettedReactions(state, Reactions::net(state.rawReactions));
}

// Reactions whose target GUID is not in the index are dropped without a log entry. The raw list is
// emptied afterwards, so a later call does not net the same rows again.
void Extractor::attachNettedReactions(ExtractionState& state, std::vector<std::pair<std::string, Reaction>> netted)
{
    for (auto& [targetGUID, reaction] : netted) {
        const auto found = state.indexByGUID.find(targetGUID);
        if (found != state.indexByGUID.end() && found->second < state.records.size())
            state.records[found->second].reactions.push_back(std::move(reaction));
    }
    state.rawReactions.clear();
    for (MessageRecord& record : state.records) {
        if (record.reactions.size() < 2)
            continue;
        // Zoe, Me, Them becomes Them, Me, Zoe: the group decides first, then the name, then the
        // emoji. The sort is stable, so full ties stay in the order they were attached.
        std::stable_sort(record.reactions.begin(), record.reactions.end(), [](const Reaction& a, const Reaction& b) {
            const int groupA = reactorGroup(a.by), groupB = reactorGroup(b.by);
            if (groupA != groupB)
                return groupA < groupB;
            if (const auto byOrder = compareText(a.by, b.by); byOrder != 0)
                return byOrder < 0;
            return compareText(a.emoji, b.emoji) < 0;
        });
    }
}

}  // namespace ostrel
