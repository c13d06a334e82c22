#pragma once

// The read-only way into the user's Messages database, its schema check and summary queries.

#include "ostrelkit/base/Date.h"
#include "ostrelkit/messagesdb/SchemaColumns.h"
#include "ostrelkit/messagesdb/SchemaProblem.h"
#include "ostrelkit/messagesdb/SchemaSnapshot.h"
#include "ostrelkit/sqlite/SqliteError.h"
#include "ostrelkit/sqlite/SqliteQueue.h"
#include "ostrelkit/base/Text.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace ostrel {

// The one way into the user's Messages database: a read-only connection on which every
// read runs serially under a fixed retry rule, the questions about the file as a whole,
// the schema check and the summary queries. Shared by reference between threads.
class ChatDatabase final {
public:
    // The newest message row and SQLite's data version; any difference between two tokens
    // means new activity in the file.
    struct ChangeToken {
        int64_t messageWatermark = 0;
        int64_t dataVersion = 0;
        bool operator==(const ChangeToken&) const = default;
    };

    struct DateBounds {
        std::optional<Date> oldest;
        std::optional<Date> newest;
        bool operator==(const DateBounds&) const = default;
    };

    // One one-to-one chat (style 45).
    struct ConversationSummary {
        int64_t chatID = 0;
        std::optional<std::string> identifier;
        std::optional<std::string> service;
        int64_t handleID = 0;
        Date lastMessageDate;
        int64_t messageCount = 0;
        std::optional<std::string> guid;
        TextSet ownerIdentifiers;
        bool operator==(const ConversationSummary&) const = default;
    };

    // One group chat (style 43).
    struct GroupConversationSummary {
        int64_t chatID = 0;
        std::optional<std::string> identifier;
        std::optional<std::string> service;
        std::optional<std::string> displayName;
        Date lastMessageDate;
        int64_t messageCount = 0;
        std::vector<int64_t> participantHandles;
        std::optional<std::string> guid;
        std::optional<std::string> groupID;
        std::optional<Date> firstMessageDate;
        TextSet ownerIdentifiers;
        bool operator==(const GroupConversationSummary&) const = default;
    };

    struct ChatInfo {
        int64_t chatID = 0;
        std::optional<std::string> identifier;
        std::optional<std::string> service;
        std::optional<int64_t> handleID;
        bool operator==(const ChatInfo&) const = default;
    };

    struct Counts {
        int64_t messages = 0;
        int64_t handles = 0;
        int64_t chats = 0;
        bool operator==(const Counts&) const = default;
    };

    // What tells this database from another: its chats (by guid) and people (by address)
    // under their row ids. A conversation list refers to chats and people by row id, so it
    // reads true only while these rows stay what they were.
    struct Identity {
        std::map<int64_t, std::string> chats;
        std::map<int64_t, std::string> handles;
        bool operator==(const Identity&) const = default;
        // Whether this is `before` changed as one database changes: every row of it that is
        // still there names what it named (rows deleted or added are changes like any).
        bool continues(const Identity& before) const;
    };
    static Identity identityOf(SqliteConnection& db);

    using HandleLabels = std::map<int64_t, std::string>;
    using PersonCentricIDs = std::map<int64_t, std::string>;
    using GroupChatLinks = std::map<int64_t, TextSet>;
    using ParticipantMessageCounts = std::map<int64_t, std::map<int64_t, int64_t>>;

    // How the retry pause is taken; tests pass one that only records the pause.
    using Sleep = std::function<void(double seconds)>;
    static void realSleep(double seconds);

    // Opens the file read-only. Throws ChatDatabaseFileError when the file or a companion
    // file is not a regular file (before SQLite is given the path) or the file is empty;
    // SqliteError when it is missing, unreadable, not a database, or busy right now
    // (opening is never retried).
    //
    // Later reads follow what is at the path: a change made since the last read is read, a
    // read that a change outside SQLite's rules may have torn fails with an SqliteError that
    // says so and is tried again, and a file that no longer continues the Identity the
    // database had (another database copied over it) fails every read with
    // ChatDatabaseReplacedError.
    explicit ChatDatabase(const std::filesystem::path& path, Sleep sleep = realSleep);

    ChatDatabase(const ChatDatabase&) = delete;
    ChatDatabase& operator=(const ChatDatabase&) = delete;

    // Runs `block(SqliteConnection&)` as one read transaction under the retry rule (3
    // attempts, 0.15 s apart). The block may run again from its start after a failure.
    template <class Block>
    auto read(Block&& block) -> std::invoke_result_t<Block&, SqliteConnection&>
    {
        return withRetry(
            3, 0.15, [&]() -> std::invoke_result_t<Block&, SqliteConnection&> { return queue()->read(block); },
            sleep_);
    }

    // One read whose block also gets a schema snapshot: the one given, or one loaded for
    // `tables` inside the same read.
    template <class Block>
    auto read(const std::optional<SchemaSnapshot>& schema, std::span<const MessagesTable> tables, Block&& block)
    {
        return read([&](SqliteConnection& db) {
            if (schema)
                return block(db, *schema);
            const SchemaSnapshot loaded = SchemaSnapshot::load(db, tables);
            return block(db, loaded);
        });
    }

    // The retry rule: only SQLite errors whose primary code is busy (5), locked (6), I/O
    // (10), corrupt (11) or not-a-database (26) are tried again, after a fixed pause taken
    // outside the connection's lock; the last attempt's error is thrown. Anything else is
    // thrown at once.
    template <class Body>
    static auto withRetry(int attempts, double backoff, Body&& body, const Sleep& sleep = realSleep)
        -> std::invoke_result_t<Body&>
    {
        for (int attempt = 1;; ++attempt) {
            try {
                return body();
            } catch (const SqliteError& error) {
                if (!isRetried(error.primaryCode()) || attempt >= attempts)
                    throw;
            }
            if (sleep)
                sleep(backoff);
        }
    }
    static bool isRetried(int primaryCode);

    // The whole file.
    int64_t messageWatermark();
    ChangeToken changeToken();
    DateBounds messageDateBounds();

    // The schema check.
    static const std::vector<SchemaColumns> requiredSchema;
    static const std::vector<std::string_view> requiredBodyColumns;
    static const std::vector<SchemaColumns> optionalSchema;
    static const SchemaColumns systemEventColumns;
    static const SchemaColumns attachmentLinkColumns;
    static const SchemaColumns personLinkColumns;
    static const SchemaColumns chatLinkColumns;

    SchemaSnapshot schemaSnapshot();
    // Throws UnsupportedSchemaError when the file lacks a required table or column.
    void preflight();
    std::vector<SchemaProblem> schemaProblems();
    std::vector<SchemaProblem> missingOptionalColumns();
    bool hasColumns(const std::vector<std::string_view>& columns, MessagesTable table);

    // The summaries and lookups from which the conversation list is built.
    std::vector<ConversationSummary> conversationSummaries(const std::optional<SchemaSnapshot>& schema = std::nullopt);
    std::vector<GroupConversationSummary> groupConversationSummaries(
        const std::optional<SchemaSnapshot>& schema = std::nullopt);
    HandleLabels handleLabels();
    PersonCentricIDs personCentricIDs(const std::optional<SchemaSnapshot>& schema = std::nullopt);
    GroupChatLinks groupChatLinks(const std::optional<SchemaSnapshot>& schema = std::nullopt);
    ParticipantMessageCounts groupParticipantMessageCounts(const std::optional<SchemaSnapshot>& schema = std::nullopt);
    std::vector<ChatInfo> oneToOneChats(const std::set<int64_t>& handles);
    Counts counts();

    // SQL builders shared by the summaries.
    static std::string sentDate(const SchemaSnapshot& schema);
    static std::string ownerAddresses(const SchemaSnapshot& schema);
    static std::string realMessageFilter(const SchemaSnapshot& schema);
    static TextSet splitAddresses(const std::optional<std::string>& joined);
    // The statements of the summaries, as run against a snapshot.
    static std::string conversationSummariesSql(const SchemaSnapshot& schema);
    static std::string groupConversationSummariesSql(const SchemaSnapshot& schema);
    static const std::string groupMembersSql;
    static std::string messageDateBoundsSql();

    // The stored-date rule. A stored message date counts seconds (1 to 9223372036) or
    // nanoseconds (10^12 and above) after 2001-01-01 UTC; every other value is undated.
    static std::optional<int64_t> storedNanoseconds(std::optional<int64_t> stored);
    static std::optional<Date> storedDate(std::optional<int64_t> stored);
    // The same, with an undated value read as 2001-01-01 00:00:00 UTC.
    static Date summaryDate(std::optional<int64_t> stored);

    // Releases the connection; a later read throws an SqliteError instead of reading.
    void cleanUp();

private:
    // The connection, once the files at `path` have been found fit to give to SQLite.
    static std::shared_ptr<SqliteQueue> openQueue(const std::filesystem::path& path);
    // Inside a read: accepts a database file replaced or changed outside the log when it
    // continues `known`, which then becomes what it holds; throws ChatDatabaseReplacedError
    // otherwise.
    static void checkContinues(const std::filesystem::path& path, std::optional<Identity>& known,
                               SqliteConnection& changed);
    std::shared_ptr<SqliteQueue> queue() const;

    std::atomic<std::shared_ptr<SqliteQueue>> connection_;
    Sleep sleep_;
};

}  // namespace ostrel

template <>
struct std::hash<ostrel::ChatDatabase::ChangeToken> {
    size_t operator()(const ostrel::ChatDatabase::ChangeToken& token) const noexcept
    {
        const size_t a = std::hash<int64_t>()(token.messageWatermark);
        return a ^ (std::hash<int64_t>()(token.dataVersion) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
