/*
 * Builds the JSON objects for message records, group events and skipped rows, and streams them one
 * per line through writeLine. The three kinds carry no type field: an event line starts with
 * "event" and a skipped line with "skipped". Keys come out in the order they are assigned, so
 * moving an assignment changes the output.
 */
#include "tools/kit/RecordLines.h"

#include <ostream>

namespace ostrel::kit {
namespace {

// An absent value becomes null rather than a missing key, so a record line has the same keys
// whatever the message holds.
Json optionalText(const std::optional<std::string>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

Json recordJson(const MessageRecord& record)
{
    // Stays an empty array, not null, when the message has no reactions.
    Json reactions = Json::array();
    for (const Reaction& reaction : record.reactions)
        reactions.push_back(Json{{"by", reaction.by}, {"emoji", reaction.emoji}});
    Json line;
    line["guid"] = optionalText(record.guid);
    line["date"] = isoDate(record.date);
    line["speaker"] = record.speaker;
    line["isTarget"] = record.isTarget;
    line["service"] = optionalText(record.service);
    line["text"] = record.text;
    line["hadAttachment"] = record.hadAttachment;
    line["reactions"] = std::move(reactions);
    line["isInvisibleInk"] = record.isInvisibleInk;
    line["flags"] = record.flags.rawValue();
    return line;
}

Json eventJson(const Transcript::SystemEvent& event)
{
    Json line;
    line["event"] = event.line;
    line["date"] = isoDate(event.date);
    return line;
}

Json skippedJson(const SkippedMessage& skipped)
{
    Json line;
    line["skipped"] = std::string(SkippedMessage::rawValue(skipped.reason));
    // A skipped row may have no date, which prints as null.
    line["date"] = jsonDate(skipped.date);
    return line;
}

void writeRecords(std::ostream& out, std::span<const MessageRecord> records)
{
    for (const MessageRecord& record : records)
        writeLine(out, recordJson(record));
}

void writeEvents(std::ostream& out, std::span<const Transcript::SystemEvent> events)
{
    for (const Transcript::SystemEvent& event : events)
        writeLine(out, eventJson(event));
}

void writeSkipped(std::ostream& out, std::span<const SkippedMessage> skipped)
{
    for (const SkippedMessage& row : skipped)
        writeLine(out, skippedJson(row));
}

}  // namespace ostrel::kit
