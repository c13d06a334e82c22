// detect: the flagged items of one message body read from stdin, or of JSON Lines records
// with --records, as JSON Lines of category, range (UTF-16 units of the body) and text.

#include "ostrelkit/detection/SecretDetector.h"
#include "tools/kit/Command.h"
#include "tools/kit/Output.h"

#include <ctime>
#include <iomanip>
#include <unordered_map>
#include <iostream>
#include <iterator>
#include <sstream>

namespace ostrel::kit {
namespace {

// No option means every category, while an empty list gives an empty set. Empty pieces between
// commas are skipped; unlike in `parseFlags`, "all" and "none" get no special treatment here.
SecretCategorySet parseCategories(const std::optional<std::string>& list)
{
    if (!list)
        return SecretCategorySet::all();
    SecretCategorySet set;
    std::stringstream in(*list);
    std::string name;
    while (std::getline(in, name, ',')) {
        if (name.empty())
            continue;
        const auto category = secretCategoryFromRawValue(name);
        if (!category)
            throw UsageError("unknown category " + name);
        set.insert(*category);
    }
    return set;
}

// A record's date: seconds since 1970, or an ISO 8601 UTC text such as 2024-03-01T12:00:05Z.
Date parseDate(const Json& value, size_t line)
{
    if (value.is_number())
        return Date{value.get<double>()};
    if (value.is_string()) {
        // Zeroed because `get_time` fills only the fields its format names. `timegm` then reads
        // them as UTC, and text after the seconds, such as the Z, is not looked at:
        // 2024-03-01T12:00:05Z gives 1709294405.
        std::tm parts{};
        std::istringstream in(value.get<std::string>());
        in >> std::get_time(&parts, "%Y-%m-%dT%H:%M:%S");
        if (!in.fail())
            return Date{static_cast<double>(timegm(&parts))};
    }
    throw std::runtime_error("line " + std::to_string(line) + ": \"date\" must be seconds or an ISO 8601 date");
}

std::vector<MessageRecord> readRecords(std::istream& in)
{
    std::vector<MessageRecord> records;
    std::string text;
    size_t line = 0;
    while (std::getline(in, text)) {
        // Counted before blank lines are skipped, so the number in an error matches the input
        // line.
        ++line;
        if (text.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        // Parses without exceptions: malformed JSON yields a discarded value, which is not an
        // object and so ends in the same numbered error as a record of the wrong shape.
        const Json object = Json::parse(text, nullptr, false);
        if (!object.is_object() || !object.contains("text") || !object["text"].is_string())
            throw std::runtime_error("line " + std::to_string(line) + ": expected an object with a \"text\" string");
        // A guid that is absent or not a string is left unset; the record is still kept.
        std::optional<std::string> guid;
        if (object.contains("guid") && object["guid"].is_string())
            guid = object["guid"].get<std::string>();
        const Date date = object.contains("date") ? parseDate(object["date"], line) : Date{};
        // An absent speaker becomes "Them", which makes the record a target below.
        const std::string speaker =
            object.contains("speaker") && object["speaker"].is_string() ? object["speaker"].get<std::string>() : "Them";
        // `read` writes the flag as "isInvisibleInk"; the shorter name is taken too.
        const auto flag = [&](const char* name) {
            // Only a JSON true counts; 1 or "true" reads as false.
            return object.contains(name) && object[name].is_boolean() && object[name].get<bool>();
        };
        const bool ink = flag("isInvisibleInk") || flag("invisibleInk");
        records.push_back({.guid = guid,
                           .date = date,
                           .speaker = speaker,
                           .isTarget = speaker != "Me",
                           .text = object["text"].get<std::string>(),
                           .isInvisibleInk = ink});
    }
    return records;
}

int runDetect(std::span<const std::string> args)
{
    const Arguments arguments(args, {"categories"}, {"no-gate", "records"});
    if (!arguments.positionals().empty())
        throw UsageError("no positional arguments");
    const SecretCategorySet enabled = parseCategories(arguments.option("categories"));
    const bool withRecords = arguments.flag("records");

    std::vector<MessageRecord> records;
    if (withRecords) {
        records = readRecords(std::cin);
    } else {
        const std::string body((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        // The fixed guid lets the body lookup below work the same way as for records.
        records.push_back({.guid = "stdin", .date = Date{}, .speaker = "Them", .isTarget = true, .text = body});
    }
    // The switch is negative and the parameter positive: without --no-gate, `detect` receives
    // true.
    const auto found = SecretDetector::detect(records, enabled, !arguments.flag("no-gate"));

    // Each body once in UTF-16, the unit of every range.
    std::unordered_map<std::string_view, U16String> bodies;
    // The map's keys are views into the guids of `records`, so `records` must not change or go
    // away while `bodies` is in use. For a repeated guid the first text is kept.
    for (const MessageRecord& record : records)
        if (record.guid && !bodies.contains(*record.guid))
            bodies.emplace(*record.guid, toUtf16(record.text));
    for (const DetectedSecret& secret : found) {
        const U16String& body = bodies.at(secret.guid);
        Json line;
        if (withRecords)
            line["guid"] = secret.guid;
        line["category"] = std::string(rawValue(secret.category));
        line["range"] = Json::array({secret.range.lower, secret.range.upper});
        // Cut in UTF-16 before converting, because the range counts those units. A character
        // outside the basic plane, as many emoji are, takes two, so after one of them and a space
        // the next character is at 3.
        line["text"] = toUtf8(U16View(body).substr(static_cast<size_t>(secret.range.lower),
                                                   static_cast<size_t>(secret.range.length())));
        writeLine(std::cout, line);
    }
    return 0;
}

const Registration detectRegistration{Command{
    "detect", "[--categories LIST] [--no-gate] [--records]",
    "flag sensitive items in one body from stdin (or JSON Lines records of guid, text, date, speaker, "
    "isInvisibleInk with --records, as `read` prints them) as JSON Lines of category, UTF-16 range and text; "
    "LIST is comma-separated category names",
    runDetect}};

}  // namespace
}  // namespace ostrel::kit
