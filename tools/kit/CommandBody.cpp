// body FILE: the text and attribute runs of an archived message body, or what salvage
// recovers when the archive does not decode.

#include "tools/kit/Command.h"
#include "tools/kit/Input.h"
#include "tools/kit/Output.h"

#include "ostrelkit/archives/AttributedBody.h"

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>

namespace ostrel::kit {
namespace {

int runBody(std::span<const std::string> args)
{
    const Arguments arguments(args, {});
    const std::string& path = arguments.positional(0, "FILE");
    const std::vector<uint8_t> blob = readInputFile(path);

    if (const auto body = AttributedBody::parse(blob)) {
        Json runs = Json::array();
        int64_t start = 0;
        for (const auto& run : body->runs) {
            Json attributes = Json::object();
            for (const auto& [key, value] : run.attributes)
                attributes[key] = value;
            // Lengths come from the blob; saturate instead of overflowing.
            const int64_t end = run.length > INT64_MAX - start ? INT64_MAX : start + run.length;
            runs.push_back(Json{{"range", {start, end}}, {"attributes", attributes}});
            start = end;
        }
        writeLine(std::cout, Json{{"text", toUtf8(body->text)}, {"runs", runs}});
        return 0;
    }
    if (const auto salvaged = AttributedBody::salvage(blob)) {
        writeLine(std::cout, Json{{"salvage", toUtf8(salvaged->text)}, {"complete", salvaged->isComplete}});
        return 0;
    }
    throw std::runtime_error("the message body could not be read");
}

const Registration bodyRegistration{Command{
    "body", "FILE", "the text and attribute runs of an archived message body (attributedBody)", runBody}};

}  // namespace
}  // namespace ostrel::kit
