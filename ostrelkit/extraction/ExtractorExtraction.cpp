#include "ostrelkit/extraction/Extractor.h"

#include "ostrelkit/archives/AppMessage.h"
#include "ostrelkit/extraction/ExtractionCancelled.h"
#include "ostrelkit/extraction/PartRange.h"
#include "ostrelkit/extraction/RowPlace.h"
#include "ostrelkit/messagesdb/SchemaSnapshot.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "ostrelkit/sqlite/SqliteError.h"
#include "ostrelkit/sqlite/SqliteQueue.h"
#include "ostrelkit/base/Text.h"

#include "ostrelkit/base/ParallelTasks.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {
namespace {

using Flags = MessageRecord::Flags;
using Reason = SkippedMessage::Reason;
using PollOptions = std::map<std::string, std::string>;  // option id to its text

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

// The ids of the messages that have attachments.
RowIDSet attachedMessages(const Extractor::Attachments& attachments)
{
    RowIDSet attached;
    for (const auto& [messageID, list] : attachments)
        attached.insert(messageID);
    return attached;
}

// Sorts one row as `classify` does, without entering the record's guid in the index.
void sortRow(const Extractor& extractor, const MessageRow& row, int64_t sequence,
             const Extractor::Attachments& attachments, Extractor::ExtractionState& state);
// The options of a built record that is a poll, by id.
std::optional<PollOptions> pollOptionsOf(const Extractor::Built& built);
// Adds a message row's built record (or its skip) to the extraction.
void placeRecord(Extractor::Built&& built, bool incoming, Extractor::ExtractionState& state);
// Routes a row that is neither a message nor a dropped system row to the reactions.
void routeRow(const Extractor& extractor, const MessageRow& row, int64_t sequence, Extractor::ExtractionState& state);

// Whether a row becomes a record (or a skip) rather than a reaction or nothing.
bool isMessageRow(const MessageRow& row)
{
    const int64_t a = row.associatedType;
    return (a == 0 || a == 2 || a == 3) && !Extractor::systemItemTypes().contains(row.itemType);
}

// Whether a row is a group event or another system row, which leaves no trace here.
bool isDroppedRow(const MessageRow& row)
{
    const int64_t a = row.associatedType;
    return (a == 0 || a == 2 || a == 3) && Extractor::systemItemTypes().contains(row.itemType);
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

// The distinct rows of one read, in the order read: the place of every row, the records
// built from the message rows (with the options of those that are polls, by slot), and
// the reaction rows as they were read.
struct ReadRows {
    std::vector<RowPlace> places;
    std::vector<Extractor::Built> built;
    std::unordered_map<size_t, PollOptions> polls;
    std::vector<MessageRow> reactions;
};

// Rows in the order read, each with its sortable date, and the record of each message row
// once built. `first` is the place in the read of the first row: batches are collected in
// whatever order they are built, and their places still land in the order read.
struct RowBatch {
    static constexpr size_t capacity = 1024;

    std::vector<MessageRow> rows = std::vector<MessageRow>(capacity);  // the first `size` are in use
    std::vector<std::optional<int64_t>> dates = std::vector<std::optional<int64_t>>(capacity);  // NULL as nothing
    std::vector<std::optional<Extractor::Built>> built = std::vector<std::optional<Extractor::Built>>(capacity);
    std::vector<std::optional<PollOptions>> polls = std::vector<std::optional<PollOptions>>(capacity);
    size_t size = 0;
    size_t first = 0;

    void build(const Extractor& extractor, const Extractor::Attachments& attachments, const RowIDSet& attached)
    {
        for (size_t i = 0; i < size; ++i)
            if (isMessageRow(rows[i])) {
                built[i] = extractor.buildRecord(rows[i], attachmentsOf(rows[i], attachments, &attached));
                polls[i] = pollOptionsOf(*built[i]);
            }
    }

    // Hands the built batch over to `read` and empties it. The rows' storage stays for the
    // next batch, but for the reaction rows, which are kept.
    void collect(ReadRows& read, uint16_t part)
    {
        if (read.places.size() < first + size)
            read.places.resize(first + size);
        for (size_t i = 0; i < size; ++i) {
            MessageRow& row = rows[i];
            RowPlace place{
                .date = dates[i].value_or(0), .rowid = row.rowid, .dated = dates[i].has_value(), .part = part};
            if (built[i]) {
                place.kind = std::holds_alternative<SkippedMessage>(*built[i]) ? RowPlace::Kind::skip
                                                                                : RowPlace::Kind::record;
                place.slot = read.built.size();
                place.incoming = !row.isFromMe;
                if (polls[i]) {
                    place.poll = true;
                    read.polls.emplace(place.slot, std::move(*polls[i]));
                    polls[i].reset();
                }
                read.built.push_back(std::move(*built[i]));
                built[i].reset();
            } else if (!isDroppedRow(row)) {
                place.kind = RowPlace::Kind::reaction;
                place.slot = read.reactions.size();
                read.reactions.push_back(std::move(row));
            }
            read.places[first + i] = place;
        }
        size = 0;
    }
};

// The worker threads that build one read's records beside its reading thread: the
// processors left over once each of `parts` reading threads has one, shared among the parts
// (none when there are none left: each reading thread then builds its own).
unsigned builderCount(unsigned parts)
{
    const unsigned processors = defaultThreadCount();
    if (parts <= 1)
        return std::clamp(processors - 1, 1u, 4u);
    return processors > parts ? std::clamp((processors - parts) / parts, 1u, 4u) : 0;
}

// Builds the records of full batches on worker threads of its own while the reading thread
// fills the next batches. Building a record (decoding its body) depends on nothing but its
// row, and every row carries its place, so built batches are collected in whatever order
// they are done. The workers start with the first full batch (a conversation that fits in
// one batch is built on the reading thread) and are stopped and joined when this goes.
// With no workers, the reading thread builds each batch as it is handed over.
class BatchBuilders {
public:
    BatchBuilders(const Extractor& extractor, const Extractor::Attachments& attachments, const RowIDSet& attached,
                  unsigned workers, uint16_t part)
        : extractor_(extractor),
          attachments_(attachments),
          attached_(attached),
          workerCount_(workers),
          // The reading thread fills one batch while the workers build one each and one waits.
          batchLimit_(workerCount_ + 2),
          part_(part)
    {
    }

    ~BatchBuilders()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        toWorkers_.notify_all();
        workers_.clear();  // joins
    }

    BatchBuilders(const BatchBuilders&) = delete;
    BatchBuilders& operator=(const BatchBuilders&) = delete;

    // An empty batch to fill: a new one while there are fewer than the limit, else a built
    // one, collected into `read` first, waiting for a build to end when none is done.
    RowBatch& empty(ReadRows& read)
    {
        std::unique_lock lock(mutex_);
        if (batches_.size() < batchLimit_) {
            batches_.push_back(std::make_unique<RowBatch>());
            return *batches_.back();
        }
        RowBatch& batch = takeBuilt(lock);
        lock.unlock();
        batch.collect(read, part_);
        return batch;
    }

    // Hands a full batch to the workers.
    void submit(RowBatch& batch)
    {
        if (workerCount_ == 0) {
            batch.build(extractor_, attachments_, attached_);
            const std::lock_guard lock(mutex_);
            built_.push_back(&batch);
            ++outstanding_;
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            queued_.push_back(&batch);
            ++outstanding_;
        }
        if (workers_.empty())
            for (unsigned i = 0; i < workerCount_; ++i)
                workers_.emplace_back([this] { work(); });
        toWorkers_.notify_one();
    }

    // Builds the last batch, waits for every batch handed over, and collects them all.
    void finish(RowBatch& last, ReadRows& read)
    {
        last.build(extractor_, attachments_, attached_);
        last.collect(read, part_);
        std::unique_lock lock(mutex_);
        while (outstanding_ > 0) {
            RowBatch& batch = takeBuilt(lock);
            lock.unlock();
            batch.collect(read, part_);
            lock.lock();
        }
    }

private:
    RowBatch& takeBuilt(std::unique_lock<std::mutex>& lock)
    {
        toReader_.wait(lock, [&] { return !built_.empty() || error_; });
        if (error_)
            std::rethrow_exception(error_);
        RowBatch* batch = built_.back();
        built_.pop_back();
        --outstanding_;
        return *batch;
    }

    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            toWorkers_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
            if (stopping_)
                return;
            RowBatch* batch = queued_.front();
            queued_.pop_front();
            lock.unlock();
            std::exception_ptr error;
            try {
                batch->build(extractor_, attachments_, attached_);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            if (error && !error_)
                error_ = error;
            built_.push_back(batch);
            toReader_.notify_one();
        }
    }

    const Extractor& extractor_;
    const Extractor::Attachments& attachments_;
    const RowIDSet& attached_;
    const unsigned workerCount_;
    const size_t batchLimit_;
    const uint16_t part_;
    std::mutex mutex_;
    std::condition_variable toWorkers_;
    std::condition_variable toReader_;
    std::vector<std::unique_ptr<RowBatch>> batches_;
    std::deque<RowBatch*> queued_;
    std::vector<RowBatch*> built_;
    size_t outstanding_ = 0;  // handed over, not yet taken back
    bool stopping_ = false;
    std::exception_ptr error_;
    std::vector<std::jthread> workers_;  // last: joined before the rest goes
};

// Reads the distinct rows of `statement` (a message in several of the chats comes once per
// chat; its first row counts) a batch at a time, each full batch built beside the reading
// of the next. With `sortDates` each row's sortable date is taken from its column
// `MessageRow::sortDateColumn`; a date SQLite holds as a real number, a text or a blob ends
// the reading with nothing, as only SQLite's own comparison orders those as its statement
// would. Without it the statement's order is kept: each row's place is its position.
// One part of a read in parts marks its rows' places with `part` and also ends with
// nothing, soon, once `abandoned` is set (another part failed or ended with nothing).
std::optional<ReadRows> readRows(SqliteStatement& statement, bool sortDates, const Extractor& extractor,
                                 const Extractor::Attachments& attachments, const RowIDSet& attached,
                                 size_t expected, const std::stop_token& stop, unsigned builderThreads,
                                 uint16_t part = 0, const std::atomic<bool>* abandoned = nullptr)
{
    ReadRows read;
    read.places.reserve(expected);
    read.built.reserve(expected);
    RowIDSet seen;
    BatchBuilders builders(extractor, attachments, attached, builderThreads, part);
    RowBatch* filling = &builders.empty(read);
    filling->first = 0;
    int64_t position = 0;
    int64_t stepped = 0;
    while (statement.step()) {
        if (++stepped % cancellationInterval == 0) {
            if (stop.stop_requested())
                throw ExtractionCancelled();
            if (abandoned && abandoned->load(std::memory_order_relaxed))
                return std::nullopt;
        }
        // A repeat costs one integer read.
        const auto rowid = statement.integerColumn(0);
        if (rowid && seen.contains(*rowid))
            continue;
        std::optional<int64_t> date = position++;
        if (sortDates) {
            const SqliteStatement::Column column = statement.column(MessageRow::sortDateColumn);
            switch (column.type()) {
            case SQLITE_INTEGER:
                date = column.integer();
                break;
            case SQLITE_NULL:
                date.reset();
                break;
            default:
                return std::nullopt;
            }
        }
        MessageRow& row = filling->rows[filling->size];  // its storage reused from batch to batch
        row.assign(statement);
        seen.insert(row.rowid);
        filling->dates[filling->size++] = date;
        if (filling->size == RowBatch::capacity) {
            builders.submit(*filling);
            filling = &builders.empty(read);
            filling->first = static_cast<size_t>(position);
        }
    }
    builders.finish(*filling, read);
    return read;
}

// From this many rows read on, the records are put in place on two threads.
constexpr size_t parallelTail = 2048;

// How many rows the chats hold: at least as many as the records and rows the extraction
// keeps. A large conversation's lists are reserved from it; they would otherwise grow by
// doubling, each new block fresh memory touched page by page.
size_t countRows(SqliteConnection& db, const std::vector<SqliteArgument>& chats)
{
    SqliteStatement count = db.prepare(
        "SELECT count(*) FROM chat_message_join WHERE chat_id IN (" + MessageRow::placeholders(chats.size()) + ")",
        chats);
    if (!count.step())
        return 0;
    return static_cast<size_t>(std::max<int64_t>(0, count.integerColumn(0).value_or(0)));
}

// The chats' rows cut at message row ids into at most `parts` parts, as `PartRange::cut`
// cuts them. Rows whose message id is not an integer name no message and count nowhere.
std::vector<PartRange> partRanges(SqliteConnection& db, const std::vector<SqliteArgument>& chats, size_t parts)
{
    std::vector<int64_t> ids;
    SqliteStatement statement = db.prepare(
        "SELECT message_id FROM chat_message_join WHERE chat_id IN (" + MessageRow::placeholders(chats.size()) + ")",
        chats);
    while (statement.step())
        if (const SqliteStatement::Column column = statement.column(0); column.type() == SQLITE_INTEGER)
            ids.push_back(column.integer());
    return PartRange::cut(std::move(ids), parts);
}

// The newest message row a connection's read sees.
std::optional<int64_t> newestMessage(SqliteConnection& db)
{
    return db.fetchInteger("SELECT max(ROWID) FROM message");
}

// Reads the chats' rows in parts side by side, as `split` allows and the helper budget gives
// threads, each part's places in order. Empty when they are read in one part after all: too
// few rows or threads, or a companion connection that cannot start its read, or sees a
// newer message than `db` (a commit landed between their reads' starts). Nothing when a
// part meets a date that is not an integer, as `readRows` gives nothing.
std::optional<std::vector<ReadRows>> readInParts(SqliteConnection& db, const SchemaSnapshot& schema,
                                                 const std::vector<int64_t>& chatIDs, const Extractor& extractor,
                                                 size_t expected, const ReadSplit& split, const std::stop_token& stop)
{
    const std::vector<SqliteArgument> chats(chatIDs.begin(), chatIDs.end());
    // A part's place names its part in 16 bits; far more parts than processors would only
    // take turns anyway.
    constexpr size_t partLimit = 64;
    constexpr size_t partsPerThread = 3;
    std::vector<PartRange> ranges;
    std::vector<std::unique_ptr<SqliteQueue::Transaction>> companionReads;  // ended on every way out
    std::vector<std::optional<ReadRows>> parts;
    std::atomic<bool> abandoned{false};
    unsigned builders = 0;
    const auto plan = [&](unsigned threads) -> size_t {
        if (threads < 2)
            return 0;
        // Rows of one count may cost more in one part than in another (newer messages keep
        // their bodies as archives): the threads take the parts in turn, a few each.
        size_t count = std::min({size_t{threads} * partsPerThread, expected / std::max<size_t>(split.rowsPerPart, 1),
                                 partLimit});
        if (split.mostParts != 0)
            count = std::min<size_t>(count, split.mostParts);
        if (count < 2)
            return 0;
        ranges = partRanges(db, chats, count);
        if (ranges.size() < 2)
            return 0;
        try {
            // Every part's read starts here, before any part reads a row: as a reader holds
            // its shared lock to its end, no commit lands between them in a file with a
            // rollback journal. In a write-ahead log one can: a part that sees a newer
            // message than the reading connection is not used.
            const std::optional<int64_t> newest = newestMessage(db);
            for (size_t part = 1; part < ranges.size(); ++part) {
                SqliteConnection& companion = db.companion(part - 1);
                companionReads.push_back(std::make_unique<SqliteQueue::Transaction>(companion));
                if (newestMessage(companion) != newest) {
                    companionReads.clear();
                    return 0;
                }
            }
        } catch (const SqliteError& error) {
            // Busy (a writer waits to commit) or unopenable: one part reads it all.
            Extractor::log().debug("reading in one part: " + std::string(error.what()));
            companionReads.clear();
            return 0;
        }
        parts.resize(ranges.size());
        builders = builderCount(std::min(threads, static_cast<unsigned>(ranges.size())));
        return ranges.size();
    };
    const std::string sql = MessageRow::unorderedPartQuery(schema, chats.size());
    runPlannedTasks(split.mostParts, plan, [&](size_t task) {
        // The newest messages first: they tend to cost the most (bodies kept as archives),
        // and the cheaper older parts fill in behind them.
        const size_t part = ranges.size() - 1 - task;
        try {
            SqliteConnection& connection = part == 0 ? db : db.companion(part - 1);
            // A message's attachments are in its part, so each part loads its own.
            const Extractor::Attachments attachments =
                Extractor::loadAttachments(connection, chatIDs, schema, {{ranges[part].first, ranges[part].last}});
            const RowIDSet attached = attachedMessages(attachments);
            std::vector<SqliteArgument> arguments = chats;
            arguments.emplace_back(ranges[part].first);
            arguments.emplace_back(ranges[part].last);
            SqliteStatement statement = connection.prepare(sql, arguments);
            std::optional<ReadRows> read = readRows(statement, true, extractor, attachments, attached,
                                                    ranges[part].rows, stop, builders,
                                                    static_cast<uint16_t>(part), &abandoned);
            if (!read) {
                abandoned = true;
                return;
            }
            orderPlaces(read->places);
            parts[part] = std::move(read);
        } catch (...) {
            abandoned = true;
            throw;
        }
    });
    // Each part is checked as the reading connection's own read is: rows of a part that
    // read pages the program that writes the files wrote over are not used.
    for (const auto& companionRead : companionReads)
        if (!companionRead->whole())
            throw SqliteQueue::writtenUnderTheRead(sqlite3_db_filename(db.handle(), "main"));
    companionReads.clear();
    std::vector<ReadRows> reads;
    for (std::optional<ReadRows>& part : parts) {
        if (!part)
            return std::nullopt;
        reads.push_back(std::move(*part));
    }
    return reads;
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
    return extract(db, chatIDs, std::move(stop), ReadSplit{});
}

Extraction Extractor::extract(SqliteConnection& db, const std::set<int64_t>& chatIDs, std::stop_token stop,
                              const ReadSplit& split) const
{
    const std::vector<int64_t> chats(chatIDs.begin(), chatIDs.end());
    if (chats.empty())
        return {};
    if (stop.stop_requested())
        throw ExtractionCancelled();

    const SchemaSnapshot schema = SchemaSnapshot::load(db, SchemaSnapshot::allTables());
    ExtractionState state;
    const std::vector<SqliteArgument> arguments(chats.begin(), chats.end());
    const size_t expected = countRows(db, arguments);
    state.records.reserve(expected);
    state.incoming.reserve(expected);
    // The rows as SQLite finds them, put in order here; dates SQLite holds as other than
    // integers take its ordered statement instead. A large conversation's rows are read in
    // parts side by side when helpers are free, each part's put in order on its own thread.
    std::vector<ReadRows> reads;
    bool ordered = false;
    if (expected >= 2 * split.rowsPerPart) {
        std::optional<std::vector<ReadRows>> parts = readInParts(db, schema, chats, *this, expected, split, stop);
        if (parts)
            reads = std::move(*parts);
        else
            ordered = true;
    }
    if (reads.empty()) {
        const Attachments attachments = loadAttachments(db, chats, schema);
        const RowIDSet attached = attachedMessages(attachments);
        if (!ordered) {
            SqliteStatement statement = db.prepare(MessageRow::unorderedQuery(schema, chats.size()), arguments);
            if (std::optional<ReadRows> read =
                    readRows(statement, true, *this, attachments, attached, expected, stop, builderCount(1)))
                reads.push_back(std::move(*read));
            else
                ordered = true;
        }
        if (ordered) {
            SqliteStatement statement = db.prepare(MessageRow::query(schema, chats.size()), arguments);
            reads.push_back(*readRows(statement, false, *this, attachments, attached, expected, stop, builderCount(1)));
        }
    }
    // While the places are put in order and one pass in that order takes the skips, routes
    // the reactions and notes which built record each record is, another thread of a large
    // read makes room for the records (in memory reserved before the read, so it allocates
    // nothing the pass's allocations would wait on). The records are then moved into their
    // places, on two threads for a large read, which also find the records the reactions
    // name, while the reactions are netted. What is left of the read is freed on this
    // thread at the end: freed beside the work that follows, its frees would wait on the
    // allocator's locks that work takes.
    size_t builtCount = 0;
    size_t placeCount = 0;
    for (const ReadRows& read : reads) {
        builtCount += read.built.size();
        placeCount += read.places.size();
    }
    const bool large = placeCount >= parallelTail;
    std::vector<MessageRecord>& records = state.records;
    std::exception_ptr preparing;
    const auto prepare = [&] {
        try {
            records.resize(builtCount);
        } catch (...) {
            preparing = std::current_exception();
        }
    };
    std::jthread preparer;
    if (large)
        preparer = std::jthread(prepare);
    std::vector<RowPlace> places;
    if (reads.size() == 1) {
        places = std::move(reads.front().places);
        orderPlaces(places);
    } else {
        std::vector<std::vector<RowPlace>> partsPlaces;
        for (ReadRows& read : reads)
            partsPlaces.push_back(std::move(read.places));
        places = mergedPlaces(partsPlaces);
    }
    std::vector<Built*> recordSlots;  // each record's built record, in reading order
    recordSlots.reserve(builtCount);
    for (size_t sequence = 0; sequence < places.size(); ++sequence) {
        const RowPlace& place = places[sequence];
        ReadRows& read = reads[place.part];
        switch (place.kind) {
        case RowPlace::Kind::record:
            if (place.poll)
                state.pollOptions[*std::get<BuiltRecord>(read.built[place.slot]).record.guid] =
                    std::move(read.polls.at(place.slot));
            recordSlots.push_back(&read.built[place.slot]);
            state.incoming.push_back(place.incoming);
            break;
        case RowPlace::Kind::skip:
            state.skipped.push_back(std::move(std::get<SkippedMessage>(read.built[place.slot])));
            break;
        case RowPlace::Kind::reaction:
            routeRow(*this, read.reactions[place.slot], static_cast<int64_t>(sequence), state);
            break;
        case RowPlace::Kind::dropped:
            break;
        }
    }
    if (large)
        preparer.join();
    else
        prepare();
    if (preparing)
        std::rethrow_exception(preparing);
    if (stop.stop_requested())
        throw ExtractionCancelled();
    records.resize(recordSlots.size());

    std::unordered_set<std::string_view> targets;
    targets.reserve(state.rawReactions.size());
    for (const RawReaction& reaction : state.rawReactions)
        targets.insert(reaction.targetGUID);
    constexpr size_t moveParts = 8;
    std::vector<std::vector<size_t>> named(moveParts);  // each part's records that reactions name
    std::vector<std::pair<std::string, Reaction>> netted;
    runTasks(moveParts + 1, large ? 2 : 1, [&](size_t task) {
        if (task == 0) {
            netted = Reactions::net(state.rawReactions);
            return;
        }
        const size_t part = task - 1;
        const size_t end = records.size() * (part + 1) / moveParts;
        for (size_t i = records.size() * part / moveParts; i < end; ++i) {
            MessageRecord& record = records[i];
            record = std::move(std::get<BuiltRecord>(*recordSlots[i]).record);
            if (record.guid && !targets.empty() && targets.contains(*record.guid))
                named[part].push_back(i);
        }
    });
    // Only reactions look records up by guid (the note-to-self step moves the entries it
    // finds), so only the guids they name are indexed: at the same positions as entering
    // every record's guid in turn, where a later record with a repeated guid wins.
    size_t namedCount = 0;
    for (const std::vector<size_t>& part : named)
        namedCount += part.size();
    state.indexByGUID.reserve(namedCount);
    for (const std::vector<size_t>& part : named)
        for (const size_t i : part)
            state.indexByGUID[*records[i].guid] = i;
    if (isNoteToSelf)
        applyNoteToSelf(state);
    attachNettedReactions(state, std::move(netted));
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
    sortRow(*this, row, sequence, attachments, state);
    if (state.records.size() > before)
        if (const auto& guid = state.records.back().guid)
            state.indexByGUID[*guid] = before;
}

namespace {

void sortRow(const Extractor& extractor, const MessageRow& row, int64_t sequence,
             const Extractor::Attachments& attachments, Extractor::ExtractionState& state)
{
    if (isMessageRow(row))
        placeRecord(extractor.buildRecord(row, attachmentsOf(row, attachments, nullptr)), !row.isFromMe, state);
    else if (!isDroppedRow(row))
        routeRow(extractor, row, sequence, state);
}

std::optional<PollOptions> pollOptionsOf(const Extractor::Built& built)
{
    const auto* made = std::get_if<Extractor::BuiltRecord>(&built);
    if (!made || !made->record.guid || !made->payload)
        return std::nullopt;
    const auto poll = AppMessage::poll(*made->payload);
    if (!poll)
        return std::nullopt;
    PollOptions options;
    for (const AppMessage::PollOption& option : poll->options)
        options.emplace(option.id, option.text);  // the first of a repeated id wins
    return options;
}

void placeRecord(Extractor::Built&& built, bool incoming, Extractor::ExtractionState& state)
{
    if (auto* skipped = std::get_if<SkippedMessage>(&built)) {
        state.skipped.push_back(std::move(*skipped));
        return;
    }
    if (auto poll = pollOptionsOf(built))
        state.pollOptions[*std::get<Extractor::BuiltRecord>(built).record.guid] = std::move(*poll);
    auto& record = std::get<Extractor::BuiltRecord>(built).record;
    state.records.push_back(std::move(record));
    state.incoming.push_back(incoming);
}

void routeRow(const Extractor& extractor, const MessageRow& row, int64_t sequence, Extractor::ExtractionState& state)
{
    const int64_t a = row.associatedType;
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
        Rendering rendering = renderRow(row, attachments);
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
