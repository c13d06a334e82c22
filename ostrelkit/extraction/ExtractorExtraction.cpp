#include "ostrelkit/extraction/Extractor.h"

#include "ostrelkit/archives/AppMessage.h"
#include "ostrelkit/extraction/ExtractionCancelled.h"
#include "ostrelkit/messagesdb/SchemaSnapshot.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "ostrelkit/base/Text.h"

#include "ostrelkit/base/ParallelTasks.h"

#include <algorithm>
#include <future>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ostrel {
namespace {

using Flags = MessageRecord::Flags;
using Reason = SkippedMessage::Reason;

constexpr std::string_view invisibleInk = "com.apple.MobileSMS.expressivesend.invisibleink";

// How often, in rows, a long extraction asks whether it is still wanted.
constexpr int64_t cancellationInterval = 256;

// A set of row ids. Row ids are small positive numbers that grow with time, so rows read in
// date order come in nearly ascending id order: a bitmap of the ids up to a bound keeps
// those few cache lines hot. Other ids go to open addressing over a power-of-two table.
class RowIDSet {
public:
    bool contains(int64_t id) const
    {
        if (id >= 0 && id < bitmapBound)
            return static_cast<uint64_t>(id) < bits_.size() * 64 && (bits_[static_cast<size_t>(id) / 64] >> (id % 64)) & 1;
        if (slots_.empty())
            return false;
        for (size_t at = home(id);; at = (at + 1) & mask()) {
            if (!used_[at])
                return false;
            if (slots_[at] == id)
                return true;
        }
    }

    void insert(int64_t id)
    {
        if (id >= 0 && id < bitmapBound) {
            const auto word = static_cast<size_t>(id) / 64;
            if (word >= bits_.size())
                bits_.resize(std::max(word + 1, bits_.size() * 2), 0);
            bits_[word] |= uint64_t{1} << (id % 64);
            return;
        }
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        size_t at = home(id);
        while (used_[at]) {
            if (slots_[at] == id)
                return;
            at = (at + 1) & mask();
        }
        used_[at] = true;
        slots_[at] = id;
        ++count_;
    }

private:
    // Ids below this go to the bitmap, which then takes at most 16 MiB.
    static constexpr int64_t bitmapBound = int64_t{1} << 27;

    size_t mask() const { return slots_.size() - 1; }

    size_t home(int64_t id) const
    {
        // The finalizer of SplitMix64: consecutive ids land far apart.
        uint64_t x = static_cast<uint64_t>(id);
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<size_t>(x ^ (x >> 31)) & mask();
    }

    void grow()
    {
        std::vector<int64_t> ids = std::move(slots_);
        std::vector<uint8_t> used = std::move(used_);
        slots_.assign(std::max<size_t>(ids.size() * 2, 1024), 0);
        used_.assign(slots_.size(), 0);
        count_ = 0;
        for (size_t i = 0; i < ids.size(); ++i)
            if (used[i])
                insert(ids[i]);
    }

    std::vector<uint64_t> bits_;
    std::vector<int64_t> slots_;
    std::vector<uint8_t> used_;
    size_t count_ = 0;
};

// Sorts one row as `classify` does, without entering the record's guid in the index.
// `attached`, when given, holds the row ids that have attachments: most rows have none,
// which it tells without the map's hashing and chain walk. `built`, when given, is the
// row's record already built.
void sortRow(const Extractor& extractor, const MessageRow& row, int64_t sequence,
             const Extractor::Attachments& attachments, const RowIDSet* attached, Extractor::ExtractionState& state,
             Extractor::Built* built = nullptr);

// Whether a row becomes a record (or a skip) rather than a reaction or nothing.
bool isMessageRow(const MessageRow& row)
{
    const int64_t a = row.associatedType;
    return (a == 0 || a == 2 || a == 3) && !Extractor::systemItemTypes().contains(row.itemType);
}

const std::vector<AttachmentInfo>& attachmentsOf(const MessageRow& row, const Extractor::Attachments& attachments,
                                                 const RowIDSet* attached)
{
    static const std::vector<AttachmentInfo> none;
    if (!attached || attached->contains(row.rowid))
        if (const auto found = attachments.find(row.rowid); found != attachments.end())
            return found->second;
    return none;
}

// Rows in the order read, with their sequence numbers, and the record of each message row
// once built. Building a record (decoding its body) depends on nothing but its row, so the
// rows of a batch are built on several threads while the next batch is read; they are then
// sorted one by one in the order read, as if each had been built in turn.
struct RowBatch {
    // Rows per batch, and rows per task within a batch.
    static constexpr size_t capacity = 1024;
    static constexpr size_t perTask = 128;

    std::vector<MessageRow> rows = std::vector<MessageRow>(capacity);  // the first `size` are in use
    std::vector<int64_t> sequences = std::vector<int64_t>(capacity);
    std::vector<std::optional<Extractor::Built>> built = std::vector<std::optional<Extractor::Built>>(capacity);
    size_t size = 0;

    void build(const Extractor& extractor, const Extractor::Attachments& attachments, const RowIDSet& attached)
    {
        const size_t tasks = (size + perTask - 1) / perTask;
        runTasks(tasks, 0, [&](size_t task) {
            const size_t end = std::min(size, (task + 1) * perTask);
            for (size_t i = task * perTask; i < end; ++i)
                if (isMessageRow(rows[i]))
                    built[i] = extractor.buildRecord(rows[i], attachmentsOf(rows[i], attachments, &attached));
        });
    }

    void sort(const Extractor& extractor, const Extractor::Attachments& attachments, const RowIDSet& attached,
              Extractor::ExtractionState& state)
    {
        for (size_t i = 0; i < size; ++i) {
            sortRow(extractor, rows[i], sequences[i], attachments, &attached, state, built[i] ? &*built[i] : nullptr);
            built[i].reset();
        }
        size = 0;
    }
};

// The guid index of the records, for the guids that reactions name: the same positions as
// entering every record's guid in turn (a later record with a repeated guid wins), for
// every guid reactions can look up.
void indexReactionTargets(Extractor::ExtractionState& state)
{
    std::unordered_set<std::string_view> targets;
    targets.reserve(state.rawReactions.size());
    for (const RawReaction& reaction : state.rawReactions)
        targets.insert(reaction.targetGUID);
    if (targets.empty())
        return;
    for (size_t i = 0; i < state.records.size(); ++i)
        if (const auto& guid = state.records[i].guid; guid && targets.contains(*guid))
            state.indexByGUID[*guid] = i;
}

// Makes room for every row the chats hold, which is at least as many records as the
// extraction keeps. A large conversation's list otherwise grows by doubling, and each new
// block is fresh memory touched page by page: about as long as building the records.
void reserveRecords(SqliteConnection& db, const std::vector<SqliteArgument>& chats, Extractor::ExtractionState& state)
{
    SqliteStatement count = db.prepare(
        "SELECT count(*) FROM chat_message_join WHERE chat_id IN (" + MessageRow::placeholders(chats.size()) + ")",
        chats);
    if (!count.step())
        return;
    const auto rows = static_cast<size_t>(std::max<int64_t>(0, count.integerColumn(0).value_or(0)));
    state.records.reserve(rows);
    state.incoming.reserve(rows);
}

}  // namespace

const std::set<int64_t>& Extractor::systemItemTypes()
{
    static const std::set<int64_t> types{1, 2, 3, 4, 5, 6};
    return types;
}

Extraction Extractor::extract(SqliteConnection& db, const std::set<int64_t>& chatIDs,
                              std::stop_token stop) const
{
    const std::vector<int64_t> chats(chatIDs.begin(), chatIDs.end());
    if (chats.empty())
        return {};
    if (stop.stop_requested())
        throw ExtractionCancelled();

    const SchemaSnapshot schema = SchemaSnapshot::load(db, SchemaSnapshot::allTables());
    const Attachments attachments = loadAttachments(db, chats, schema);
    RowIDSet attached;
    for (const auto& [messageID, list] : attachments)
        attached.insert(messageID);

    ExtractionState state;
    RowIDSet read;
    const std::vector<SqliteArgument> arguments(chats.begin(), chats.end());
    reserveRecords(db, arguments, state);
    SqliteStatement statement = db.prepare(MessageRow::query(schema, chats.size()), arguments);
    // One batch is filled from the statement while the one before is built beside it; the
    // pending build ends before the batches go.
    RowBatch filling;
    RowBatch building;
    std::future<void> pending;
    const auto finishPending = [&] {
        if (!pending.valid())
            return;
        pending.get();
        building.sort(*this, attachments, attached, state);
    };
    int64_t sequence = 0;
    int64_t stepped = 0;
    while (statement.step()) {
        if (++stepped % cancellationInterval == 0 && stop.stop_requested())
            throw ExtractionCancelled();
        // A message in several of the chats comes once per chat; its first row counts,
        // and a repeat costs one integer read.
        const auto rowid = statement.integerColumn(0);
        if (rowid && read.contains(*rowid))
            continue;
        MessageRow& row = filling.rows[filling.size];  // its storage reused from batch to batch
        row.assign(statement);
        read.insert(row.rowid);
        filling.sequences[filling.size++] = sequence++;
        if (filling.size == RowBatch::capacity) {
            finishPending();
            std::swap(filling, building);
            pending = std::async(std::launch::async,
                                 [this, &building, &attachments, &attached] { building.build(*this, attachments, attached); });
        }
    }
    finishPending();
    filling.build(*this, attachments, attached);
    filling.sort(*this, attachments, attached, state);
    if (stop.stop_requested())
        throw ExtractionCancelled();
    // Only reactions look records up by guid (the note-to-self step moves the entries it
    // finds), so only the guids they name are indexed.
    indexReactionTargets(state);

    if (isNoteToSelf)
        applyNoteToSelf(state);
    attachReactions(state);
    return Extraction{std::move(state.records), std::move(state.skipped)};
}

std::vector<MessageRecord> Extractor::extractChat(SqliteConnection& db, int64_t chatID) const
{
    return extract(db, {chatID}).records;
}

std::vector<MessageRecord> Extractor::extractConversation(SqliteConnection& db, const std::set<int64_t>& chatIDs) const
{
    return extract(db, chatIDs).records;
}

void Extractor::classify(const MessageRow& row, int64_t sequence, const Attachments& attachments,
                         ExtractionState& state) const
{
    const size_t before = state.records.size();
    sortRow(*this, row, sequence, attachments, nullptr, state);
    if (state.records.size() > before)
        if (const auto& guid = state.records.back().guid)
            state.indexByGUID[*guid] = before;
}

namespace {

void sortRow(const Extractor& extractor, const MessageRow& row, int64_t sequence,
             const Extractor::Attachments& attachments, const RowIDSet* attached, Extractor::ExtractionState& state,
             Extractor::Built* prebuilt)
{
    using Built = Extractor::Built;
    using BuiltRecord = Extractor::BuiltRecord;
    const int64_t a = row.associatedType;
    if (a == 0 || a == 2 || a == 3) {
        // Group events have their own reader; here they leave no trace.
        if (Extractor::systemItemTypes().contains(row.itemType))
            return;
        Built built = prebuilt ? std::move(*prebuilt) : extractor.buildRecord(row, attachmentsOf(row, attachments, attached));
        if (auto* skipped = std::get_if<SkippedMessage>(&built)) {
            state.skipped.push_back(*skipped);
            return;
        }
        auto& [record, payload] = std::get<BuiltRecord>(built);
        if (record.guid && payload) {
            if (const auto poll = AppMessage::poll(*payload)) {
                std::map<std::string, std::string> options;
                for (const AppMessage::PollOption& option : poll->options)
                    options.emplace(option.id, option.text);  // the first of a repeated id wins
                state.pollOptions[*record.guid] = std::move(options);
            }
        }
        state.records.push_back(std::move(record));
        state.incoming.push_back(!row.isFromMe);
        return;
    }
    if (a == 1000)
        extractor.routeReaction(row, Reactions::Kind::sticker(), sequence, state);
    else if (a >= 2000 && a <= 2999)
        extractor.routeReaction(row, Reactions::Kind::added(a), sequence, state);
    else if (a >= 3000 && a <= 3999)
        extractor.routeReaction(row, Reactions::Kind::removed(a - 1000), sequence, state);
    else if (a == 4000)
        extractor.routeReaction(row, Reactions::Kind::pollVote(), sequence, state);
    else
        extractor.routeReaction(row, Reactions::Kind::unknown(), sequence, state);
}

}  // namespace

Extractor::Built Extractor::buildRecord(const MessageRow& row, const std::vector<AttachmentInfo>& attachments) const
{
    std::string text;
    bool hadAttachment = false;
    Flags flags;
    std::optional<Bytes> payload;
    if (row.isRetracted) {
        text = "[unsent a message]";
        flags = Flags::unsent;
    } else {
        std::optional<std::string> fallback;
        if (row.text)
        {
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
        speaker = label(false, row.handleID);
        isTarget = !targetHandles.empty() && !isNoteToSelf;
    }

    return BuiltRecord{{.guid = row.guid,
                        .date = *date,
                        .speaker = std::move(speaker),
                        .isTarget = isTarget,
                        .service = row.service,
                        .text = std::move(text),
                        .hadAttachment = hadAttachment,
                        .isInvisibleInk = row.effect && *row.effect == invisibleInk,
                        .flags = flags},
                       std::move(payload)};
}

}  // namespace ostrel
