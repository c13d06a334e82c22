/*
 * Turns the membership, naming and group change rows of a set of chats into dated one-line
 * sentences. extractSystemEvents runs the query, names the people through systemEventLabel and
 * hands each row to the line builder for its kind; a builder that returns nothing makes the row
 * disappear from the result. The labels come from handleLabels and rosterHandles, so both must be
 * filled before extraction starts.
 */
#include "ostrelkit/extraction/Extractor.h"

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/messagesdb/SchemaSnapshot.h"
#include "ostrelkit/sqlite/SqliteConnection.h"
#include "ostrelkit/base/Text.h"

#include <unordered_set>

namespace ostrel {
namespace {

// Row kinds (item_type) and, within them, the group action codes.
constexpr int64_t memberChange = 1;
constexpr int64_t nameChange = 2;
constexpr int64_t groupChange = 3;
// These two codes apply to memberChange rows only. groupChangeLine reads the same column with
// other meanings: there 0 is leaving and 1 is a new photo.
constexpr int64_t memberAdded = 0;
constexpr int64_t memberRemoved = 1;

// One digit anywhere is enough, so a name such as "Ann 2" counts as a number too and is not cut to
// its first word.
bool holdsNumberOrAddress(std::string_view text)
{
    if (text.find('@') != std::string_view::npos)
        return true;
    for (const std::string_view character : graphemes(text))
        if (isNumber(character))
            return true;
    return false;
}

// The first word of a name, split at spaces; the whole text when it has no word.
std::string firstWord(const std::string& text)
{
    // For "  Ann Lee" the start is 2 and the end 5, which gives "Ann". Text that is empty or all
    // spaces comes back unchanged.
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return text;
    const size_t end = text.find(' ', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

// Needs one bound chat id per placeholder. Row ids break ties between equal dates, which keeps the
// order the same from run to run.
std::string Extractor::systemEventsQuery(size_t chatCount)
{
    std::string sql =
        "SELECT m.ROWID rid, m.date, m.is_from_me, m.handle_id, m.item_type,\n"
        "       m.group_action_type gat, m.group_title gtitle, m.other_handle ohandle\n"
        "FROM chat_message_join cmj JOIN message m ON m.ROWID = cmj.message_id\n"
        "WHERE cmj.chat_id IN (";
    sql += MessageRow::placeholders(chatCount);
    // The literals repeat memberChange, nameChange and groupChange; a new kind has to be added
    // here as well as in the branches of extractSystemEvents.
    sql += ")\n  AND m.item_type IN (1, 2, 3)\nORDER BY ";
    sql += sortableDate();
    sql += ", m.ROWID";
    return sql;
}

std::vector<Transcript::SystemEvent> Extractor::extractSystemEvents(SqliteConnection& db,
                                                                    const std::set<int64_t>& chatIDs) const
{
    if (chatIDs.empty())
        return {};

    static constexpr MessagesTable eventTable[] = {MessagesTable::message};
    const SchemaSnapshot schema = SchemaSnapshot::load(db, eventTable);
    // The query names these columns directly, so a database without them gives an empty list here
    // before the statement is prepared.
    if (!schema.hasColumns(ChatDatabase::systemEventColumns)) {
        log().info("system events: message table lacks the event columns, yielding none");
        return {};
    }

    // A std::set walks in ascending order, so the ids bind sorted.
    const std::vector<SqliteArgument> arguments(chatIDs.begin(), chatIDs.end());
    SqliteStatement statement = db.prepare(systemEventsQuery(chatIDs.size()), arguments);

    std::vector<Transcript::SystemEvent> events;
    std::unordered_set<int64_t> seen;
    while (statement.step()) {
        const SqliteRow row = statement.row();
        // A row joined to two of the chats comes once per chat; only the first counts.
        if (!seen.insert(row.optionalInteger("rid").value_or(0)).second)
            continue;

        // NULL reads as 0 in these fields: not from me, no handle, action code 0.
        const bool isFromMe = row.optionalInteger("is_from_me").value_or(0) != 0;
        const int64_t handleID = row.optionalInteger("handle_id").value_or(0);
        const int64_t itemType = row.optionalInteger("item_type").value_or(0);
        const int64_t action = row.optionalInteger("gat").value_or(0);
        const std::optional<std::string> actor = systemEventLabel(isFromMe, handleID);

        std::optional<std::string> line;
        if (itemType == memberChange) {
            const int64_t otherHandle = row.optionalInteger("ohandle").value_or(0);
            // The affected person is looked up by handle alone, so the flag is false even when the
            // row is from me.
            const std::optional<std::string> affected = systemEventLabel(false, otherHandle);
            if (action == memberAdded) {
                // Someone "adding" their own handle is the same person on a new number.
                if (otherHandle != 0 && otherHandle == handleID && !isFromMe) {
                    // With handle_id and other_handle both 5 and the label Ann, the line is "Ann
                    // changed their phone number". Without a label there is no line, and the row
                    // is dropped below.
                    if (actor)
                        line = *actor + " changed their phone number";
                } else {
                    line = addRemoveLine(actor, affected, true);
                }
            } else if (action == memberRemoved) {
                line = addRemoveLine(actor, affected, false);
            }
        } else if (itemType == nameChange) {
            // Trimming comes first so that a title of nothing but whitespace reads as a cleared
            // name.
            std::optional<std::string> title = row.optionalText("gtitle");
            if (title)
                title = std::string(trimWhitespaceAndNewlines(*title));
            line = renameLine(actor, title);
        } else if (itemType == groupChange) {
            line = groupChangeLine(actor, action);
        }
        // Reached without a line when the action code is not handled or the people needed for the
        // sentence have no label.
        if (!line)
            continue;

        // An event without a usable date is left out, unlike a reaction, which is kept with time
        // 0.
        const auto nanoseconds = ChatDatabase::storedNanoseconds(row.optionalInteger("date"));
        if (!nanoseconds)
            continue;
        // Cut to whole seconds in integers: a double would round the last nanoseconds of
        // a second up into the next one.
        const Date date = Date::fromReferenceSeconds(static_cast<double>(*nanoseconds / 1'000'000'000));
        events.push_back(Transcript::SystemEvent{date, std::move(*line)});
    }
    return events;
}

// Gives no label for handle 0 or a handle missing from handleLabels, and leaves it to the line
// builders to word the sentence without it. Members of the roster keep their full label.
std::optional<std::string> Extractor::systemEventLabel(bool isFromMe, int64_t handleID) const
{
    if (isFromMe)
        return "Me";
    if (handleID == 0)
        return std::nullopt;
    const auto found = handleLabels.find(handleID);
    if (found == handleLabels.end())
        return std::nullopt;
    if (rosterHandles.contains(handleID))
        return found->second;
    // Someone outside the current roster is named briefly: a number or an address in its
    // display form, a name by its first word.
    std::string shown = Conversations::displayNumber(found->second);
    if (holdsNumberOrAddress(shown))
        return shown;
    return firstWord(shown);
}

// Works with whichever names are known: "Me added Ann", "Me added someone" or "Ann was added".
// With neither name there is nothing to tell, so no line is made.
std::optional<std::string> Extractor::addRemoveLine(const std::optional<std::string>& actor,
                                                    const std::optional<std::string>& affected, bool added)
{
    const std::string verb = added ? "added" : "removed";
    if (actor && affected)
        return *actor + " " + verb + " " + *affected;
    if (actor)
        return *actor + " " + verb + " someone";
    if (affected)
        return *affected + " was " + verb;
    return std::nullopt;
}

// Unlike the other builders this one always returns a line, with "Someone" for an unknown actor. A
// missing title and an empty one both count as clearing the name.
std::string Extractor::renameLine(const std::optional<std::string>& actor, const std::optional<std::string>& title)
{
    const std::string who = actor.value_or("Someone");
    if (title && !title->empty())
        return who + " named the group \"" + *title + "\"";
    return who + " cleared the group name";
}

// The actor is required, since each of these sentences is about what that person did. Codes not
// listed, such as 3 or 5, give no line, so their rows are left out of the events.
std::optional<std::string> Extractor::groupChangeLine(const std::optional<std::string>& actor, int64_t action)
{
    if (!actor)
        return std::nullopt;
    std::string_view what;
    switch (action) {
    case 0: what = "left"; break;
    case 1: what = "changed the group photo"; break;
    case 2: what = "removed the group photo"; break;
    case 4: what = "changed the chat background"; break;
    case 6: what = "removed the chat background"; break;
    default: return std::nullopt;
    }
    return *actor + " " + std::string(what);
}

}  // namespace ostrel
