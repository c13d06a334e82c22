/*
 * Reads the messages of a set of chats from the database and turns each row into a record, a
 * skipped entry or a raw reaction. extract runs the query and passes each message once to
 * classify, which sends reactions to routeReaction and everything else to buildRecord. The results
 * gather in one ExtractionState, local to the call, so the Extractor itself stays unchanged.
 * Reactions are attached after the last row, just before the records are moved out of the state.
 */
#include "ostrelkit/Extractor.h"

#include "ostrelkit/AppMessage.h"
#include "ostrelkit/ExtractionCancelled.h"
#include "ostrelkit/SchemaSnapshot.h"
#include "ostrelkit/SqliteConnection.h"
#include "ostrelkit/Text.h"

#include <unordered_set>

namespace ostrel {
namespace {

using Flags = MessageRecord::Flags;
using Reason = SkippedMessage::Reason;

constexpr std::string_view invisibleInk = "com.apple.MobileSMS.expressivesend.invisibleink";

// How often, in rows, a long extraction asks whether it is still wanted.
constexpr int64_t cancellationInterval = 256;

}  // namespace

// Rows of these item types are dropped by classify without a record or a skipped entry. Any other
// non-zero type goes on to buildRecord, which marks it as unknown.
const std::set<int64_t>& Extractor::systemItemTypes()
{
    static const std::set<int64_t> types{1, 2, 3, 4, 5, 6};
    return types;
}

// Cancellation throws, so a caller never gets a partial result. An empty chat set returns an empty
// result before the first cancellation check.
Extraction Extractor::extract(SqliteConnection& db, const std::set<int64_t>& chatIDs,
                              const IsCancelled& isCancelled) const
{
    const std::vector<int64_t> chats(chatIDs.begin(), chatIDs.end());
    if (chats.empty())
        return {};
    if (isCancelled && isCancelled())
        throw ExtractionCancelled();

    // The schema comes first because both the attachment lookup and the message query are built
    // from it.
    const SchemaSnapshot schema = SchemaSnapshot::load(db, SchemaSnapshot::allTables());
    const Attachments attachments = loadAttachments(db, chats, schema);

    ExtractionState state;
    std::unordered_set<int64_t> read;
    const std::vector<SqliteArgument> arguments(chats.begin(), chats.end());
    SqliteStatement statement = db.prepare(MessageRow::query(schema, chats.size()), arguments);
    // sequence numbers the distinct messages handed to classify, including those that leave no
    // record, so it is not an index into records. stepped counts rows, repeats included, and
    // advances only when there is a callback to ask.
    int64_t sequence = 0;
    int64_t stepped = 0;
    while (statement.step()) {
        if (isCancelled && ++stepped % cancellationInterval == 0 && isCancelled())
            throw ExtractionCancelled();
        // A message in several of the chats comes once per chat; its first row counts,
        // and a repeat costs one integer read.
        const auto rowid = statement.integerColumn(0);
        if (rowid && read.contains(*rowid))
            continue;
        MessageRow row(statement.row());
        read.insert(row.rowid);
        classify(row, sequence++, attachments, state);
    }
    if (isCancelled && isCancelled())
        throw ExtractionCancelled();

    // Both steps need the finished loop, when the state holds every kept record with its guid
    // index and poll options. They must also come before the moves below, which empty the state.
    if (isNoteToSelf)
        applyNoteToSelf(state);
    attachReactions(state);
    return Extraction{std::move(state.records), std::move(state.skipped)};
}

// Only the records are returned; the list of skipped messages is dropped, so callers that need it
// use extract.
std::vector<MessageRecord> Extractor::extractChat(SqliteConnection& db, int64_t chatID) const
{
    return extract(db, {chatID}).records;
}

std::vector<MessageRecord> Extractor::extractConversation(SqliteConnection& db, const std::set<int64_t>& chatIDs) const
{
    return extract(db, chatIDs).records;
}

// The associated type decides the path: 0, 2 and 3 are messages in their own right, anything else
// is handled as a reaction. The system item types are checked only on the message path.
void Extractor::classify(const MessageRow& row, int64_t sequence, const Attachments& attachments,
                         ExtractionState& state) const
{
    const int64_t a = row.associatedType;
    if (a == 0 || a == 2 || a == 3) {
        // Group events have their own reader; here they leave no trace.
        if (systemItemTypes().contains(row.itemType))
            return;
        // One shared empty list lets buildRecord take a reference in both cases, without copying a
        // list.
        static const std::vector<AttachmentInfo> none;
        const auto found = attachments.find(row.rowid);
        Built built = buildRecord(row, found != attachments.end() ? found->second : none);
        if (auto* skipped = std::get_if<SkippedMessage>(&built)) {
            state.skipped.push_back(*skipped);
            return;
        }
        auto& [record, payload] = std::get<BuiltRecord>(built);
        // A record without a guid is still kept, but it gets no index entry and no poll options.
        // If a guid comes up twice, the later record takes over the index entry.
        if (record.guid) {
            if (payload) {
                if (const auto poll = AppMessage::poll(*payload)) {
                    std::map<std::string, std::string> options;
                    for (const AppMessage::PollOption& option : poll->options)
                        options.emplace(option.id, option.text);  // the first of a repeated id wins
                    state.pollOptions[*record.guid] = std::move(options);
                }
            }
            // The index is taken before the push, so it equals the position the record is about to
            // get. The guid must also be read before the record is moved away.
            state.indexByGUID[*record.guid] = state.records.size();
        }
        state.records.push_back(std::move(record));
        // Pushed together with the record, since incoming is read by the same index as records.
        state.incoming.push_back(!row.isFromMe);
        return;
    }
    // Removals lie 1000 above the additions they undo: 3001 is passed on as removed(2001), the
    // same number that added gets for 2001. Values outside the listed ranges, such as 1 or 4001,
    // become the unknown kind instead of being lost.
    if (a == 1000)
        routeReaction(row, Reactions::Kind::sticker(), sequence, state);
    else if (a >= 2000 && a <= 2999)
        routeReaction(row, Reactions::Kind::added(a), sequence, state);
    else if (a >= 3000 && a <= 3999)
        routeReaction(row, Reactions::Kind::removed(a - 1000), sequence, state);
    else if (a == 4000)
        routeReaction(row, Reactions::Kind::pollVote(), sequence, state);
    else
        routeReaction(row, Reactions::Kind::unknown(), sequence, state);
}

// The order of the checks fixes the reported reason: unknown type, then empty body, then invalid
// date. An empty message without a usable date therefore counts as emptyBody.
Extractor::Built Extractor::buildRecord(const MessageRow& row, const std::vector<AttachmentInfo>& attachments) const
{
    std::string text;
    bool hadAttachment = false;
    Flags flags;
    std::optional<Bytes> payload;
    // A retracted message gets a fixed body, and its stored text, attachments and payload are left
    // out. With no payload handed back, classify records no poll options for it.
    if (row.isRetracted) {
        text = "[unsent a message]";
        flags = Flags::unsent;
    } else {
        std::optional<std::string> fallback;
        if (row.text)
        {
            // The view borrows the row's bytes, so both branches build a string of their own.
            // Without a text column the fallback stays empty, which is different from an empty
            // string.
            const std::string_view bytes(reinterpret_cast<const char*>(row.text->data()), row.text->size());
            // Most texts are valid already: take them as they are.
            fallback = isValidUtf8(bytes) ? std::string(bytes) : toValidUtf8(bytes);
        }
        Rendering rendering = renderText(row.attributedBody, std::move(fallback), row.balloonBundleID, attachments,
                                         row.payload, unsentParts(row.summaryInfo));
        text = std::move(rendering.text);
        hadAttachment = rendering.hadAttachment;
        flags = rendering.flags;
        payload = row.payload;
    }

    // A row of an unknown type is kept only if it has something readable: "hi" becomes "hi
    // [unknown message type]", while an empty body or the unreadable placeholder is skipped.
    if (row.itemType != 0) {
        if (text.empty() || text == "[message could not be read]")
            return SkippedMessage{row.knownDate(), Reason::unknownType};
        text += " [unknown message type]";
        flags.insert(Flags::unknownType);
    }
    if (text.empty())
        return SkippedMessage{row.knownDate(), Reason::emptyBody};
    const auto date = row.knownDate();
    if (!date)
        return SkippedMessage{std::nullopt, Reason::invalidDate};

    std::string speaker;
    bool isTarget = false;
    // At most one delivery note is added to the owner's messages, and an error wins over a
    // schedule. A missing isSent counts as not sent, so schedule type 2 without it is marked as
    // scheduled.
    if (row.isFromMe) {
        speaker = "Me";
        if (!flags.contains(Flags::unsent)) {
            if (row.hasError) {
                text += " [not delivered]";
                flags.insert(Flags::notDelivered);
            } else if (row.scheduleType == 2 && row.isSent.value_or(0) == 0) {
                text += " [scheduled, not sent]";
                flags.insert(Flags::scheduled);
            }
        }
    } else {
        // In notes to self this still gives "Me", and such rows are never marked as the target.
        speaker = label(false, row.handleID);
        isTarget = !targetHandles.empty() && !isNoteToSelf;
    }

    // The payload travels beside the record rather than in it, because classify still has to look
    // for poll options.
    return BuiltRecord{MessageRecord(row.guid, *date, std::move(speaker), isTarget, row.service, std::move(text),
                                     hadAttachment, {}, flags, row.effect && *row.effect == invisibleInk),
                       std::move(payload)};
}

}  // namespace ostrel
