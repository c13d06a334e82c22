#pragma once

// Builds Messages databases row by row. Tests use it to make exactly the rows they need;
// the sample generator uses it to make whole realistic homes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ostrel::sample {

using Blob = std::vector<uint8_t>;

struct Handle {
    std::string id;                                // phone number or e-mail address, as stored
    std::string service = "iMessage";
    std::optional<std::string> personCentricId;
    std::optional<std::string> uncanonicalizedId;
};

struct Chat {
    std::string guid;                              // made from the row id when empty
    int64_t style = 45;                            // 45 one-to-one, 43 group
    std::optional<std::string> chatIdentifier;
    std::optional<std::string> serviceName = "iMessage";
    std::optional<std::string> displayName;
    std::optional<std::string> groupId;
};

// One row of the message table. Integer columns default as the Messages application
// writes them; a test that needs a NULL there sets it with `Fixture::exec`.
struct Message {
    std::string guid;                              // made from the row id when empty
    std::optional<std::string> text;
    std::optional<Blob> attributedBody;
    std::optional<int64_t> date;                   // the stored value, in either unit
    bool isFromMe = false;
    int64_t handleId = 0;
    std::optional<std::string> service = "iMessage";
    int64_t itemType = 0;
    int64_t associatedMessageType = 0;
    std::optional<std::string> associatedMessageGuid;
    std::optional<std::string> associatedMessageEmoji;
    std::optional<std::string> balloonBundleId;
    int64_t dateRetracted = 0;
    int64_t dateEdited = 0;
    std::optional<Blob> payloadData;
    int64_t groupActionType = 0;
    std::optional<std::string> groupTitle;
    int64_t otherHandle = 0;
    int64_t error = 0;
    int64_t isSent = 0;
    int64_t scheduleType = 0;
    std::optional<std::string> destinationCallerId;
    std::optional<Blob> messageSummaryInfo;
    std::optional<std::string> expressiveSendStyleId;
    bool cacheHasAttachments = false;
    int64_t dateRead = 0;                          // stored dates, 0 when unknown
    int64_t dateDelivered = 0;
    bool isAudioMessage = false;
};

struct Attachment {
    std::string guid;                              // made from the row id when empty
    std::optional<std::string> mimeType;
    std::optional<std::string> uti;
    std::optional<std::string> transferName;
    bool isSticker = false;
    std::optional<std::string> emojiDescription;   // emoji_image_short_description
    int64_t totalBytes = 0;
    int64_t createdDate = 0;                       // seconds after 2001-01-01
    bool isOutgoing = false;
};

// Stored dates: seconds or nanoseconds after 2001-01-01 00:00:00 UTC.
int64_t storedSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
int64_t storedNanoseconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

class Fixture {
public:
    // Creates a new database file with the full Messages schema. An existing file at
    // `path` is an error: a fixture never overwrites anything.
    explicit Fixture(const std::filesystem::path& path);
    ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    int64_t addHandle(const Handle& handle);
    int64_t addChat(const Chat& chat, const std::vector<int64_t>& handleIds = {});
    void addChatHandle(int64_t chatId, int64_t handleId);
    int64_t addMessage(const Message& message, const std::vector<int64_t>& chatIds);
    int64_t addAttachment(int64_t messageId, const Attachment& attachment);
    void addChatLookup(int64_t chatId, const std::string& identifier, const std::string& domain = "id");

    // Raw SQL for what the builders do not cover: NULLs, dropped columns, dropped tables.
    void exec(std::string_view sql);
    void begin();
    void commit();
    void close();

    const std::filesystem::path& path() const { return path_; }
    sqlite3* db() const { return db_; }

private:
    sqlite3_stmt* prepare(std::string_view sql);
    void step(sqlite3_stmt* statement);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insertHandle_ = nullptr;
    sqlite3_stmt* insertChat_ = nullptr;
    sqlite3_stmt* insertChatHandle_ = nullptr;
    sqlite3_stmt* insertMessage_ = nullptr;
    sqlite3_stmt* insertChatMessage_ = nullptr;
    sqlite3_stmt* insertAttachment_ = nullptr;
    sqlite3_stmt* insertMessageAttachment_ = nullptr;
    sqlite3_stmt* insertChatLookup_ = nullptr;
};

// The schema, as a current Messages database has it (tables, columns and indexes).
std::string_view messagesSchemaSql();

}  // namespace ostrel::sample
