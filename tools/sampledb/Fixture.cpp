/*
 * Creates a new SQLite message database and fills it row by row. The constructor makes the file,
 * runs the schema and prepares one insert per table, which the add methods bind and run again for
 * each row. Row ids tie the rows together, so handles come before the chats that list them, chats
 * before their messages, and messages before their attachments. The caller may group inserts with
 * `begin` and `commit`; `close`, which the destructor also calls, commits a transaction still
 * open. SQLite errors in these inserts surface as exceptions.
 */
#include "tools/sampledb/Fixture.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

namespace ostrel::sample {
namespace {

// Must run before another SQLite call replaces the connection's message. A null connection has no
// message to read, so the text then says "out of memory".
[[noreturn]] void fail(sqlite3* db, std::string_view what)
{
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Counts seconds from the start of 2001, with the time taken as UTC: that moment gives 0, one day
// later 86400, and earlier times are negative. The constant is the 11,323 days between the Unix
// epoch and that moment, times 86,400.
int64_t secondsSinceReference(int year, int month, int day, int hour, int minute, int second)
{
    using namespace std::chrono;
    // Fields are not checked but carried over: day 31 of a 30-day month becomes the first of the
    // next, and hour 24 becomes midnight of the next day.
    const sys_days days{std::chrono::year{year} / month / day};
    const auto unix = days.time_since_epoch() + hours{hour} + minutes{minute} + seconds{second};
    return duration_cast<seconds>(unix).count() - 978307200;
}

// A missing value is stored as NULL and an empty string as empty text, so the two stay distinct in
// the file. SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the call.
void bindText(sqlite3_stmt* s, int index, const std::optional<std::string>& value)
{
    if (value)
        sqlite3_bind_text(s, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(s, index);
}

// The length is passed explicitly, so zero bytes inside the data are kept.
void bindBlob(sqlite3_stmt* s, int index, const std::optional<Blob>& value)
{
    if (value)
        sqlite3_bind_blob(s, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(s, index);
}

// Serves the message date, where NULL and 0 must stay different. The other integer columns are
// bound directly and always hold a number.
void bindInt(sqlite3_stmt* s, int index, const std::optional<int64_t>& value)
{
    if (value)
        sqlite3_bind_int64(s, index, *value);
    else
        sqlite3_bind_null(s, index);
}

}  // namespace

// `Fixture` stores dates as it gets them, with no conversion, so the caller picks the unit by
// choosing this function or the one below.
int64_t storedSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return secondsSinceReference(year, month, day, hour, minute, second);
}

// The product must fit in 64 bits, which allows about 292 years either side of 2001.
int64_t storedNanoseconds(int year, int month, int day, int hour, int minute, int second)
{
    return secondsSinceReference(year, month, day, hour, minute, second) * 1'000'000'000;
}

Fixture::Fixture(const std::filesystem::path& path) : path_(path)
{
    // An existing file stops the constructor, so rows are not added to an older database and its
    // contents are not lost.
    if (std::filesystem::exists(path))
        throw std::runtime_error("refusing to overwrite " + path.string());
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a connection. Its message is copied first, because
        // closing the connection frees the text.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot create " + path.string() + ": " + message);
    }
    // The tables must exist before the inserts are prepared, since SQLite resolves table and
    // column names at that point.
    exec(messagesSchemaSql());

    insertHandle_ = prepare(
        "INSERT INTO handle (id, country, service, uncanonicalized_id, person_centric_id) VALUES (?, 'us', ?, ?, ?)");
    // Literals in the VALUES list take no parameter number: after guid and style, the fixed 3 is
    // skipped and `chat_identifier` is parameter 3.
    insertChat_ = prepare(
        "INSERT INTO chat (guid, style, state, chat_identifier, service_name, display_name, group_id, account_login)"
        " VALUES (?, ?, 3, ?, ?, ?, ?, 'E:')");
    insertChatHandle_ = prepare("INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (?, ?)");
    // `addMessage` binds the first 28 columns by position in this order; the last four are fixed
    // values. A column added in the middle shifts every later index there.
    insertMessage_ = prepare(
        "INSERT INTO message (guid, text, attributedBody, date, is_from_me, handle_id, service, item_type,"
        " associated_message_type, associated_message_guid, associated_message_emoji, balloon_bundle_id,"
        " date_retracted, date_edited, payload_data, group_action_type, group_title, other_handle, error, is_sent,"
        " schedule_type, destination_caller_id, message_summary_info, expressive_send_style_id,"
        " cache_has_attachments, date_read, date_delivered, is_audio_message, is_finished, is_delivered, is_read,"
        " version)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 1, 10)");
    insertChatMessage_ = prepare("INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (?, ?, ?)");
    insertAttachment_ = prepare(
        "INSERT INTO attachment (guid, original_guid, mime_type, uti, transfer_name, is_sticker,"
        " emoji_image_short_description, filename, total_bytes, created_date, is_outgoing, transfer_state)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 5)");
    insertMessageAttachment_ = prepare("INSERT INTO message_attachment_join (message_id, attachment_id) VALUES (?, ?)");
    insertChatLookup_ = prepare("INSERT INTO chat_lookup (identifier, domain, chat) VALUES (?, ?, ?)");
}

Fixture::~Fixture()
{
    close();
}

// Can be called more than once: the pointers are cleared, and finalizing a null statement does
// nothing. The statements go first, because `sqlite3_close` refuses a connection that still has
// some.
void Fixture::close()
{
    for (auto* s : {insertHandle_, insertChat_, insertChatHandle_, insertMessage_, insertChatMessage_,
                    insertAttachment_, insertMessageAttachment_, insertChatLookup_})
        sqlite3_finalize(s);
    insertHandle_ = insertChat_ = insertChatHandle_ = insertMessage_ = insertChatMessage_ = nullptr;
    insertAttachment_ = insertMessageAttachment_ = insertChatLookup_ = nullptr;
    if (db_) {
        // Autocommit is off while a transaction is open. Without this COMMIT, closing would roll
        // back the rows added since `begin`.
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

// The flag tells SQLite that the statement will be kept and reused for a long time.
sqlite3_stmt* Fixture::prepare(std::string_view sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK)
        fail(db_, "prepare");
    return statement;
}

// Runs a bound insert and makes the statement ready for the next row. An insert that succeeds ends
// in SQLITE_DONE, so any other result is an error.
void Fixture::step(sqlite3_stmt* statement)
{
    const int rc = sqlite3_step(statement);
    // Reset and clearing come before the result is tested, so a failed insert does not leave the
    // statement busy. Cleared parameters are NULL, so no value carries over to the next row.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE)
        fail(db_, "insert");
}

void Fixture::exec(std::string_view sql)
{
    if (!db_)
        throw std::runtime_error("fixture is closed");
    // `sqlite3_exec` needs a terminating zero, which a string_view does not promise, hence the
    // copy.
    const std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied before SQLite's own buffer is freed, as the exception outlives that
        // buffer.
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("exec: " + message);
    }
}

// SQLite does not nest plain transactions, so a second `begin` before `commit` throws. Without a
// transaction each insert commits by itself, which is much slower for many rows.
void Fixture::begin()
{
    exec("BEGIN");
}

void Fixture::commit()
{
    exec("COMMIT");
}

// Returns the row id, which callers pass on as a handle id to `addChat` or in a message's
// `handleId`.
int64_t Fixture::addHandle(const Handle& handle)
{
    sqlite3_bind_text(insertHandle_, 1, handle.id.data(), static_cast<int>(handle.id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insertHandle_, 2, handle.service.data(), static_cast<int>(handle.service.size()),
                      SQLITE_TRANSIENT);
    bindText(insertHandle_, 3, handle.uncanonicalizedId);
    bindText(insertHandle_, 4, handle.personCentricId);
    step(insertHandle_);
    return sqlite3_last_insert_rowid(db_);
}

// Rows whose guid the caller left empty first get a unique stand-in, then the final
// guid made from their row id, so guids are stable for a given sequence of inserts.
static std::string pendingGuid(sqlite3* db)
{
    return "pending-" + std::to_string(sqlite3_total_changes64(db));
}

void Fixture::addChatHandle(int64_t chatId, int64_t handleId)
{
    sqlite3_bind_int64(insertChatHandle_, 1, chatId);
    sqlite3_bind_int64(insertChatHandle_, 2, handleId);
    step(insertChatHandle_);
}

// Adds the chat and one join row for each handle id. An empty list leaves a chat with no
// participants.
int64_t Fixture::addChat(const Chat& chat, const std::vector<int64_t>& handleIds)
{
    const std::string guid = chat.guid.empty() ? pendingGuid(db_) : chat.guid;
    sqlite3_bind_text(insertChat_, 1, guid.data(), static_cast<int>(guid.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insertChat_, 2, chat.style);
    bindText(insertChat_, 3, chat.chatIdentifier);
    bindText(insertChat_, 4, chat.serviceName);
    bindText(insertChat_, 5, chat.displayName);
    bindText(insertChat_, 6, chat.groupId);
    step(insertChat_);
    // Must be read before the join rows are inserted, as they change the connection's last row id.
    const int64_t rowid = sqlite3_last_insert_rowid(db_);
    if (chat.guid.empty()) {
        // The statement is joined from fixed text and a number, so nothing in it needs quoting.
        // Row 7 gets the guid "chat-7".
        const std::string sql = "UPDATE chat SET guid = 'chat-" + std::to_string(rowid) +
                                "' WHERE ROWID = " + std::to_string(rowid);
        exec(sql);
    }
    for (int64_t handleId : handleIds)
        addChatHandle(rowid, handleId);
    return rowid;
}

// Adds one message and links it to each chat given. With an empty list the message is stored but
// belongs to no chat.
int64_t Fixture::addMessage(const Message& m, const std::vector<int64_t>& chatIds)
{
    const std::string guid = m.guid.empty() ? pendingGuid(db_) : m.guid;
    auto* s = insertMessage_;
    sqlite3_bind_text(s, 1, guid.data(), static_cast<int>(guid.size()), SQLITE_TRANSIENT);
    bindText(s, 2, m.text);
    bindBlob(s, 3, m.attributedBody);
    bindInt(s, 4, m.date);
    sqlite3_bind_int64(s, 5, m.isFromMe ? 1 : 0);
    sqlite3_bind_int64(s, 6, m.handleId);
    bindText(s, 7, m.service);
    sqlite3_bind_int64(s, 8, m.itemType);
    sqlite3_bind_int64(s, 9, m.associatedMessageType);
    bindText(s, 10, m.associatedMessageGuid);
    bindText(s, 11, m.associatedMessageEmoji);
    bindText(s, 12, m.balloonBundleId);
    sqlite3_bind_int64(s, 13, m.dateRetracted);
    sqlite3_bind_int64(s, 14, m.dateEdited);
    bindBlob(s, 15, m.payloadData);
    sqlite3_bind_int64(s, 16, m.groupActionType);
    bindText(s, 17, m.groupTitle);
    sqlite3_bind_int64(s, 18, m.otherHandle);
    sqlite3_bind_int64(s, 19, m.error);
    sqlite3_bind_int64(s, 20, m.isSent);
    sqlite3_bind_int64(s, 21, m.scheduleType);
    bindText(s, 22, m.destinationCallerId);
    bindBlob(s, 23, m.messageSummaryInfo);
    bindText(s, 24, m.expressiveSendStyleId);
    sqlite3_bind_int64(s, 25, m.cacheHasAttachments ? 1 : 0);
    sqlite3_bind_int64(s, 26, m.dateRead);
    sqlite3_bind_int64(s, 27, m.dateDelivered);
    sqlite3_bind_int64(s, 28, m.isAudioMessage ? 1 : 0);
    step(s);
    const int64_t rowid = sqlite3_last_insert_rowid(db_);
    if (m.guid.empty()) {
        const std::string sql = "UPDATE message SET guid = 'msg-" + std::to_string(rowid) +
                                "' WHERE ROWID = " + std::to_string(rowid);
        exec(sql);
    }
    for (int64_t chatId : chatIds) {
        sqlite3_bind_int64(insertChatMessage_, 1, chatId);
        sqlite3_bind_int64(insertChatMessage_, 2, rowid);
        // The join row keeps its own copy of the date. A message without a date has NULL in its
        // own row but 0 here.
        sqlite3_bind_int64(insertChatMessage_, 3, m.date.value_or(0));
        step(insertChatMessage_);
    }
    return rowid;
}

// Links the new attachment to a message already added, but does not update that message's
// `cacheHasAttachments`; the caller sets it beforehand. A guid left empty is known only after this
// insert, so a body that names the attachment needs a guid chosen in advance.
int64_t Fixture::addAttachment(int64_t messageId, const Attachment& a)
{
    const std::string guid = a.guid.empty() ? pendingGuid(db_) : a.guid;
    auto* s = insertAttachment_;
    sqlite3_bind_text(s, 1, guid.data(), static_cast<int>(guid.size()), SQLITE_TRANSIENT);
    // The same guid fills both `guid` and `original_guid`, and the update below changes both
    // together so they stay equal.
    sqlite3_bind_text(s, 2, guid.data(), static_cast<int>(guid.size()), SQLITE_TRANSIENT);
    bindText(s, 3, a.mimeType);
    bindText(s, 4, a.uti);
    bindText(s, 5, a.transferName);
    sqlite3_bind_int64(s, 6, a.isSticker ? 1 : 0);
    bindText(s, 7, a.emojiDescription);
    // The stored path is built from the transfer name, so a missing name leaves both columns NULL.
    // This writes just the text of a path; no file is created.
    bindText(s, 8, a.transferName ? std::optional<std::string>("~/Library/Messages/Attachments/" + *a.transferName)
                                  : std::nullopt);
    sqlite3_bind_int64(s, 9, a.totalBytes);
    sqlite3_bind_int64(s, 10, a.createdDate);
    sqlite3_bind_int64(s, 11, a.isOutgoing ? 1 : 0);
    step(s);
    const int64_t rowid = sqlite3_last_insert_rowid(db_);
    if (a.guid.empty()) {
        const std::string id = "att-" + std::to_string(rowid);
        exec("UPDATE attachment SET guid = '" + id + "', original_guid = '" + id + "' WHERE ROWID = " +
             std::to_string(rowid));
    }
    sqlite3_bind_int64(insertMessageAttachment_, 1, messageId);
    sqlite3_bind_int64(insertMessageAttachment_, 2, rowid);
    step(insertMessageAttachment_);
    return rowid;
}

// Adds one lookup row for a chat. `addChat` does not do this, so the caller adds a row for each
// identifier that should lead to the chat.
void Fixture::addChatLookup(int64_t chatId, const std::string& identifier, const std::string& domain)
{
    sqlite3_bind_text(insertChatLookup_, 1, identifier.data(), static_cast<int>(identifier.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insertChatLookup_, 2, domain.data(), static_cast<int>(domain.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insertChatLookup_, 3, chatId);
    step(insertChatLookup_);
}

}  // namespace ostrel::sample
