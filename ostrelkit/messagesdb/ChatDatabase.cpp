/*
 * Carries out the whole-file questions about the database and the rule for stored dates. Each
 * question passes a block to read, which fetches the connection through queue anew for each
 * attempt and repeats the block for the codes isRetried accepts. Raw dates go through
 * storedNanoseconds, the one place where seconds and nanoseconds are told apart.
 */
#include "ostrelkit/messagesdb/ChatDatabase.h"

#include "ostrelkit/extraction/Extractor.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace ostrel {
namespace {

// The largest count of seconds whose product by 10^9 still fits a signed 64-bit integer.
constexpr int64_t largestSeconds = 9'223'372'036;
// As nanoseconds this is 1000 seconds after the reference date, so smaller nanosecond counts are
// not recognised as such.
constexpr int64_t smallestNanoseconds = 1'000'000'000'000;

}  // namespace

void ChatDatabase::realSleep(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

ChatDatabase::ChatDatabase(const std::filesystem::path& path, Sleep sleep)
    : connection_(openQueue(path)), sleep_(std::move(sleep))
{
}

std::shared_ptr<SqliteQueue> ChatDatabase::queue() const
{
    auto queue = connection_.load();
    // The misuse code is not among the retried ones, so a read after cleanUp fails at once,
    // without a pause.
    if (!queue)
        throw SqliteError(SQLITE_MISUSE, "The Messages database is closed.");
    return queue;
}

void ChatDatabase::cleanUp()
{
    // A read running on another thread holds its own reference and finishes first.
    connection_.store(nullptr);
}

bool ChatDatabase::isRetried(int primaryCode)
{
    // A file caught in the middle of being overwritten can look corrupt or foreign, so those two
    // codes get another attempt as well.
    switch (primaryCode) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

std::optional<int64_t> ChatDatabase::storedNanoseconds(std::optional<int64_t> stored)
{
    if (!stored || *stored < 1)
        return std::nullopt;
    if (*stored >= smallestNanoseconds)
        return *stored;
    // Values from 9,223,372,037 up to just below 10^12 fit neither unit: multiplied as seconds
    // they would overflow.
    if (*stored > largestSeconds)
        return std::nullopt;
    // A stored 700,000,000 becomes 700,000,000,000,000,000.
    return *stored * 1'000'000'000;
}

std::optional<Date> ChatDatabase::storedDate(std::optional<int64_t> stored)
{
    const auto nanoseconds = storedNanoseconds(stored);
    if (!nanoseconds)
        return std::nullopt;
    return Date{static_cast<double>(*nanoseconds) / 1'000'000'000.0 + Date::referenceOffset};
}

Date ChatDatabase::summaryDate(std::optional<int64_t> stored)
{
    return storedDate(stored).value_or(Date::referenceDate());
}

int64_t ChatDatabase::messageWatermark()
{
    return read([](SqliteConnection& db) { return db.fetchInteger("SELECT MAX(ROWID) FROM message").value_or(0); });
}

ChatDatabase::ChangeToken ChatDatabase::changeToken()
{
    // Both numbers are read in one transaction, so they describe the same state of the file.
    return read([](SqliteConnection& db) {
        ChangeToken token;
        token.messageWatermark = db.fetchInteger("SELECT MAX(ROWID) FROM message").value_or(0);
        // SQLite's data version counts the changes one connection has seen; the files are
        // opened again for each change another program makes, so the count of openings
        // goes above it.
        token.dataVersion = db.fetchInteger("PRAGMA data_version").value_or(0) +
                            static_cast<int64_t>(db.reopenings() << 32);
        return token;
    });
}

std::string ChatDatabase::messageDateBoundsSql()
{
    return "SELECT MIN(date) lo, MAX(date) hi FROM message WHERE " + Extractor::knownDate("date");
}

ChatDatabase::DateBounds ChatDatabase::messageDateBounds()
{
    const std::string sql = messageDateBoundsSql();
    return read([&](SqliteConnection& db) {
        DateBounds bounds;
        // An aggregate query yields a row even when no message matches; its values are then NULL
        // and both bounds stay absent.
        if (const auto row = db.fetchOne(sql)) {
            bounds.oldest = storedDate(row->optionalInteger("lo"));
            bounds.newest = storedDate(row->optionalInteger("hi"));
        }
        return bounds;
    });
}

}  // namespace ostrel
