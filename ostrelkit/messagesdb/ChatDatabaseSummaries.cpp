/*
 * Reads per-chat and per-handle lists out of the Messages database: summaries of conversations and
 * groups, handle labels, person and chat lookup identifiers, and message counts. The string
 * builders write the SQL from a schema snapshot, and both kinds of summary share sentDate,
 * ownerAddresses and realMessageFilter, so that they date and count messages alike. The query
 * methods run their statements inside read and turn the rows into plain values there. The short
 * aliases in the SQL (cid, hid, lastDate) are the names by which the row code asks for values, so
 * the two must change together.
 */
#include "ostrelkit/messagesdb/ChatDatabase.h"

#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/sqlite/SqliteError.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

namespace ostrel {

using enum MessagesTable;

namespace {

// A date column of the summaries, read from an aggregate of message.date: a value of the
// wrong kind there is told by that column's name, which the user can find in chat.db.
std::optional<int64_t> messageDate(const SqliteRow& row, std::string_view alias)
{
    try {
        return row.optionalInteger(alias);
    } catch (const SqliteError& error) {
        // Other errors say nothing about the kind of the value and go on unchanged.
        if (error.primaryCode() != SQLITE_MISMATCH)
            throw;
        std::string said = error.what();
        const std::string named = "\"" + std::string(alias) + "\"";
        // The quotes are part of what is searched for, so the bare word elsewhere in the text is
        // left alone. A text without the quoted alias is passed on as it was, with the same
        // extended code.
        if (const size_t at = said.find(named); at != std::string::npos)
            said.replace(at, named.size(), "\"message.date\"");
        throw SqliteError(error.extendedCode(), said);
    }
}

}  // namespace

// The CASE has no ELSE, so a date that is not known gives NULL as well, and MAX skips NULLs. With
// schedule_type 2, an is_sent of NULL or 0 gives NULL and an is_sent of 1 goes on to the date; a
// NULL schedule_type fails the first test and goes on too.
std::string ChatDatabase::sentDate(const SchemaSnapshot& s)
{
    // A scheduled message that has not gone out has no sent date yet.
    return "CASE WHEN " + s.ref(message, "schedule_type", "m") + " = 2 AND COALESCE(" + s.ref(message, "is_sent", "m") +
           ", 0) = 0 THEN NULL" + " WHEN " + Extractor::knownDate("m.date") + " THEN m.date END";
}

// Rows the owner did not send give NULL, which GROUP_CONCAT leaves out; a chat with nothing sent
// gives NULL as a whole. SQLite accepts no separator argument together with DISTINCT, so the
// addresses are joined by commas, which is where splitAddresses cuts.
std::string ChatDatabase::ownerAddresses(const SchemaSnapshot& s)
{
    return "GROUP_CONCAT(DISTINCT CASE WHEN m.is_from_me = 1 THEN " + s.ref(message, "destination_caller_id", "m") +
           " END)";
}

// COALESCE makes NULL count as 0. Without it the comparison would be NULL, and WHERE would drop an
// ordinary message.
std::string ChatDatabase::realMessageFilter(const SchemaSnapshot& s)
{
    // Group events and other system rows carry an item type; reactions and other items
    // attached to a message carry an associated type.
    return "COALESCE(" + s.ref(message, "item_type", "m") + ", 0) = 0" + " AND COALESCE(" +
           s.ref(message, "associated_message_type", "m") + ", 0) = 0";
}

// The text "a, b,," gives a and b: pieces are trimmed and empty ones dropped. NULL, from a chat in
// which the owner sent nothing, gives an empty set.
TextSet ChatDatabase::splitAddresses(const std::optional<std::string>& joined)
{
    TextSet addresses;
    if (!joined)
        return addresses;
    std::string_view rest = *joined;
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view piece = trimSpacesAndTabs(rest.substr(0, comma));
        if (!piece.empty())
            addresses.emplace(piece);
        // The last piece has to leave the loop before remove_prefix: npos + 1 wraps to 0, so
        // nothing would be removed and the loop would never end.
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return addresses;
}

// Needs no snapshot, as it names just columns that requiredSchema lists. It has no ORDER BY, so
// its reader sorts the members itself.
const std::string ChatDatabase::groupMembersSql =
    "SELECT chj.chat_id cid, chj.handle_id hid\nFROM chat_handle_join chj\nJOIN chat c ON c.ROWID = chj.chat_id\n"
    "WHERE c.style = 43";

// The chat is joined to its lowest handle id alone. Joining every handle would repeat each message
// per handle, and a chat with 2 handles and 10 messages would count 20. The inner joins leave out
// chats with no handle row or no real message. A chat whose lastDate is NULL comes last, as SQLite
// sorts NULL below other values and the order is descending.
std::string ChatDatabase::conversationSummariesSql(const SchemaSnapshot& s)
{
    // handle is joined for its id alone, so the join is left out when that column is absent.
    const bool hasHandleID = s.hasColumn(handle, "id");
    return
        "SELECT c.ROWID cid,\n       COALESCE(" + s.ref(chat, "chat_identifier", "c") + ",\n                " +
        s.ref(handle, "id", "h") + ") ident,\n       " + s.ref(chat, "service_name", "c") + " svc,\n       " +
        s.ref(chat, "guid", "c") + " cguid,\n       chj.handle_id hid, MAX(" + sentDate(s) +
        ") lastDate,\n       COUNT(*) cnt, " + ownerAddresses(s) +
        " me\nFROM chat c\nJOIN chat_handle_join chj ON chj.chat_id = c.ROWID\n"
        "    AND chj.handle_id = (SELECT MIN(handle_id) FROM chat_handle_join\n"
        "                         WHERE chat_id = c.ROWID)\n" +
        (hasHandleID ? "LEFT JOIN handle h ON h.ROWID = chj.handle_id" : "") +
        "\nJOIN chat_message_join cmj ON cmj.chat_id = c.ROWID\nJOIN message m ON m.ROWID = cmj.message_id\n"
        "WHERE c.style = 45 AND " +
        realMessageFilter(s) + "\nGROUP BY c.ROWID\nORDER BY lastDate DESC";
}

std::vector<ChatDatabase::ConversationSummary> ChatDatabase::conversationSummaries(
    const std::optional<SchemaSnapshot>& schema)
{
    return read(schema, SchemaSnapshot::allTables(), [](SqliteConnection& db, const SchemaSnapshot& s) {
        const std::string sql = conversationSummariesSql(s);
        std::vector<ConversationSummary> summaries;
        for (const SqliteRow& row : db.fetchAll(sql)) {
            ConversationSummary summary;
            summary.chatID = row.integer("cid");
            summary.identifier = row.optionalText("ident");
            summary.service = row.optionalText("svc");
            // 0 stands for no handle here; groupParticipantMessageCounts likewise takes no id
            // below 1 for a member.
            summary.handleID = row.optionalInteger("hid").value_or(0);
            summary.lastMessageDate = summaryDate(messageDate(row, "lastDate"));
            summary.messageCount = row.optionalInteger("cnt").value_or(0);
            summary.guid = row.optionalText("cguid");
            summary.ownerIdentifiers = splitAddresses(row.optionalText("me"));
            summaries.push_back(std::move(summary));
        }
        return summaries;
    });
}

// Unlike the statement above, this does not join chat_handle_join: several members would multiply
// the count, and a group without member rows still gets its summary.
std::string ChatDatabase::groupConversationSummariesSql(const SchemaSnapshot& s)
{
    // CROSS JOIN keeps chat as the outer table of the join.
    return
        "SELECT c.ROWID cid, " + s.ref(chat, "chat_identifier", "c") + " ident,\n       " +
        s.ref(chat, "service_name", "c") + " svc,\n       " + s.ref(chat, "display_name", "c") +
        " dname,\n       " + s.ref(chat, "guid", "c") + " cguid,\n       " + s.ref(chat, "group_id", "c") +
        " gid,\n       MIN(CASE WHEN " + Extractor::knownDate("m.date") +
        " THEN m.date END) firstDate,\n       MAX(" + sentDate(s) + ") lastDate, COUNT(*) cnt,\n       " +
        ownerAddresses(s) +
        " me\nFROM chat c\nCROSS JOIN chat_message_join cmj ON cmj.chat_id = c.ROWID\n"
        "JOIN message m ON m.ROWID = cmj.message_id\nWHERE c.style = 43 AND " +
        realMessageFilter(s) + "\nGROUP BY c.ROWID\nORDER BY lastDate DESC";
}

std::vector<ChatDatabase::GroupConversationSummary> ChatDatabase::groupConversationSummaries(
    const std::optional<SchemaSnapshot>& schema)
{
    return read(schema, SchemaSnapshot::allTables(), [](SqliteConnection& db, const SchemaSnapshot& s) {
        // All members of all group chats in one statement, not one per chat.
        std::map<int64_t, std::vector<int64_t>> members;
        for (const SqliteRow& row : db.fetchAll(groupMembersSql)) {
            auto& list = members[row.integer("cid")];
            if (const auto hid = row.optionalInteger("hid"))
                list.push_back(*hid);
        }

        const std::string sql = groupConversationSummariesSql(s);
        std::vector<GroupConversationSummary> summaries;
        for (const SqliteRow& row : db.fetchAll(sql)) {
            GroupConversationSummary summary;
            summary.chatID = row.integer("cid");
            summary.displayName = row.optionalText("dname");
            // An empty name becomes no name, so callers have one case to test for.
            if (summary.displayName && summary.displayName->empty())
                summary.displayName.reset();
            summary.firstMessageDate = storedDate(messageDate(row, "firstDate"));
            summary.identifier = row.optionalText("ident");
            summary.service = row.optionalText("svc");
            summary.lastMessageDate = summaryDate(messageDate(row, "lastDate"));
            summary.messageCount = row.optionalInteger("cnt").value_or(0);
            // A group without member rows is not in the map and keeps an empty list. Sorting makes
            // the list independent of the order in which the rows came.
            if (const auto found = members.find(summary.chatID); found != members.end()) {
                summary.participantHandles = found->second;
                std::sort(summary.participantHandles.begin(), summary.participantHandles.end());
            }
            summary.guid = row.optionalText("cguid");
            summary.groupID = row.optionalText("gid");
            summary.ownerIdentifiers = splitAddresses(row.optionalText("me"));
            summaries.push_back(std::move(summary));
        }
        return summaries;
    });
}

// A handle whose id is NULL gets no entry, so a lookup by row id must allow for a miss.
ChatDatabase::HandleLabels ChatDatabase::handleLabels()
{
    return read([](SqliteConnection& db) {
        HandleLabels labels;
        db.forEachRow("SELECT ROWID, id FROM handle", {}, [&](const SqliteRow& row) {
            if (auto id = row.optionalText("id"))
                labels[row.integer("ROWID")] = std::move(*id);
        });
        return labels;
    });
}

ChatDatabase::PersonCentricIDs ChatDatabase::personCentricIDs(const std::optional<SchemaSnapshot>& schema)
{
    const std::vector<MessagesTable> tables{personLinkColumns.table};
    return read(schema, tables, [](SqliteConnection& db, const SchemaSnapshot& s) {
        PersonCentricIDs ids;
        // The statement below names person_centric_id outright and would fail on a database
        // without that column; such a database gives an empty result instead.
        if (!s.hasColumns(personLinkColumns))
            return ids;
        db.forEachRow("SELECT ROWID, person_centric_id pcid FROM handle\n"
                      "WHERE person_centric_id IS NOT NULL AND person_centric_id != ''",
                      {}, [&](const SqliteRow& row) {
                          if (auto pcid = row.optionalText("pcid"))
                              ids[row.integer("ROWID")] = std::move(*pcid);
                      });
        return ids;
    });
}

ChatDatabase::GroupChatLinks ChatDatabase::groupChatLinks(const std::optional<SchemaSnapshot>& schema)
{
    const std::vector<MessagesTable> tables{chatLinkColumns.table};
    return read(schema, tables, [](SqliteConnection& db, const SchemaSnapshot& s) {
        GroupChatLinks links;
        if (!s.hasColumns(chatLinkColumns))
            return links;
        // The join to chat keeps group chats alone and drops lookup rows whose chat is gone. A
        // chat may have several rows, and their identifiers gather under its row id.
        db.forEachRow("SELECT cl.chat cid, cl.identifier ident FROM chat_lookup cl\n"
                      "JOIN chat c ON c.ROWID = cl.chat\n"
                      "WHERE c.style = 43 AND cl.identifier IS NOT NULL AND cl.identifier != ''",
                      {}, [&](const SqliteRow& row) { links[row.integer("cid")].insert(row.text("ident")); });
        return links;
    });
}

ChatDatabase::ParticipantMessageCounts ChatDatabase::groupParticipantMessageCounts(
    const std::optional<SchemaSnapshot>& schema)
{
    return read(schema, SchemaSnapshot::allTables(), [](SqliteConnection& db, const SchemaSnapshot& s) {
        // Membership rows (item type 1) name the member concerned in other_handle; they
        // list the member with no messages of their own.
        const std::string t = "COALESCE(" + s.ref(message, "item_type", "m") + ", 0)";
        const std::string o = "COALESCE(" + s.ref(message, "other_handle", "m") + ", 0)";
        // Each joined row counts for one handle: the member concerned for item type 1, the sender
        // otherwise. Type 1 rows add 0 to the sum, so a member with 3 messages and one such row
        // gets 3, and a member with just such a row gets 0 but is still listed. The owner's own
        // messages are kept out by is_from_me = 0.
        const std::string sql = "SELECT cmj.chat_id cid,\n       CASE WHEN " + t + " = 1 THEN " + o +
                                " ELSE m.handle_id END hid,\n       SUM(CASE WHEN " + t +
                                " = 1 THEN 0 ELSE 1 END) cnt\nFROM chat c\n"
                                "CROSS JOIN chat_message_join cmj ON cmj.chat_id = c.ROWID\n"
                                "JOIN message m ON m.ROWID = cmj.message_id\nWHERE c.style = 43\n"
                                "  AND ((m.is_from_me = 0 AND " +
                                realMessageFilter(s) + ")\n       OR (" + t + " = 1 AND " + o +
                                " > 0))\nGROUP BY cid, hid";
        ParticipantMessageCounts counts;
        for (const SqliteRow& row : db.fetchAll(sql)) {
            // A message row may carry no sender's handle (NULL or 0); its count belongs to no
            // member and is dropped.
            const auto hid = row.optionalInteger("hid");
            if (!hid || *hid < 1)
                continue;
            counts[row.integer("cid")][*hid] = row.optionalInteger("cnt").value_or(0);
        }
        return counts;
    });
}

std::vector<ChatDatabase::ChatInfo> ChatDatabase::oneToOneChats(const std::set<int64_t>& handles)
{
    // With no handles asked for, the answer is empty without a read.
    if (handles.empty())
        return {};
    return read(std::nullopt, SchemaSnapshot::allTables(), [&](SqliteConnection& db, const SchemaSnapshot& s) {
        // Handles 3, 7 and 9 give "?,?,?" and three arguments in the same order, so the ids are
        // bound and not written into the SQL.
        std::string placeholders;
        std::vector<SqliteArgument> arguments;
        for (const int64_t handleID : handles) {  // a std::set walks in ascending order
            placeholders += placeholders.empty() ? "?" : ",?";
            arguments.emplace_back(handleID);
        }
        const std::string sql = "SELECT c.ROWID cid, " + s.ref(chat, "chat_identifier", "c") + " ident,\n       " +
                                s.ref(chat, "service_name", "c") +
                                " svc, chj.handle_id hid\nFROM chat c JOIN chat_handle_join chj ON chj.chat_id = "
                                "c.ROWID\nWHERE c.style = 45 AND chj.handle_id IN (" +
                                placeholders + ")\nORDER BY c.ROWID";
        std::vector<ChatInfo> chats;
        // A chat joined to two of the handles comes back twice, once with each.
        for (const SqliteRow& row : db.fetchAll(sql, arguments))
            chats.push_back({row.integer("cid"), row.optionalText("ident"), row.optionalText("svc"),
                             row.optionalInteger("hid")});
        return chats;
    });
}

ChatDatabase::Counts ChatDatabase::counts()
{
    // These are plain row counts: messages includes the reactions and system rows that
    // realMessageFilter keeps out of the summaries, so it can be larger than their counts added
    // up.
    return read([](SqliteConnection& db) {
        Counts counts;
        counts.messages = db.fetchInteger("SELECT COUNT(*) FROM message").value_or(0);
        counts.handles = db.fetchInteger("SELECT COUNT(*) FROM handle").value_or(0);
        counts.chats = db.fetchInteger("SELECT COUNT(*) FROM chat").value_or(0);
        return counts;
    });
}

}  // namespace ostrel
