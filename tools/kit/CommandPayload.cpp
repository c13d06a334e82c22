// payload FILE [--balloon BUNDLE_ID]: the placeholder an app message gets and the
// fields of its keyed-archive payload.

#include "tools/kit/Command.h"
#include "tools/kit/Input.h"
#include "tools/kit/Output.h"

#include "ostrelkit/archives/AppMessage.h"
#include "ostrelkit/base/Base64.h"

#include <fstream>
#include <iostream>
#include <iterator>

namespace ostrel::kit {
namespace {

// Data and URLs are tagged so that they cannot be mistaken for strings; placeholder
// objects (UUIDs, dates and the like) show as null.
Json toJson(const ArchiveValue& value)
{
    switch (value.kind) {
    case ArchiveValue::Kind::string:
        return value.text;
    case ArchiveValue::Kind::integer:
        return value.integer;
    case ArchiveValue::Kind::real:
        return value.real;
    case ArchiveValue::Kind::boolean:
        return value.boolean;
    case ArchiveValue::Kind::data:
        return Json{{"base64", Base64::encode(value.bytes)}};
    case ArchiveValue::Kind::url:
        return Json{{"url", value.text}};
    case ArchiveValue::Kind::array: {
        Json items = Json::array();
        for (const auto& item : value.array)
            items.push_back(toJson(item));
        return items;
    }
    case ArchiveValue::Kind::dictionary: {
        Json entries = Json::object();
        for (const auto& [key, item] : value.dictionary)
            entries[key] = toJson(item);
        return entries;
    }
    case ArchiveValue::Kind::placeholder:
        break;
    }
    return nullptr;
}

int runPayload(std::span<const std::string> args)
{
    const Arguments arguments(args, {"balloon"});
    const std::string& path = arguments.positional(0, "FILE");
    const std::vector<uint8_t> payload = readInputFile(path);
    const std::string balloon = arguments.option("balloon").value_or("");

    const auto token = AppMessage::token(balloon, std::span<const uint8_t>(payload));
    Json fields = nullptr;
    if (const auto root = AppMessage::fields(payload))
        fields = toJson(ArchiveValue::ofDictionary(*root));
    writeLine(std::cout, Json{{"token", token ? Json(*token) : Json(nullptr)}, {"fields", fields}});
    return 0;
}

const Registration payloadRegistration{Command{
    "payload", "FILE [--balloon BUNDLE_ID]",
    "the placeholder and keyed-archive fields of an app message payload (payload_data)", runPayload}};

}  // namespace
}  // namespace ostrel::kit
