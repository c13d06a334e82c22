// Feeds arbitrary bytes to the reader of the running instance's replies, as `ostrel` reads
// them off the socket, and to the request writer as arguments. A reply read is one the
// instance could have sent; a request is written exactly when every argument is UTF-8.

#include "app/entry/InstanceWire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const std::optional<ostrel::ForwardedReply> reply = ostrel::InstanceWire::reply(bytes))
        if (reply->status < 0 || reply->status > 255)
            __builtin_trap();

    // Arguments split at NUL bytes, as a command line arrives.
    std::vector<std::string> arguments;
    bool allUtf8 = true;
    size_t start = 0;
    for (size_t i = 0; i <= bytes.size(); ++i)
        if (i == bytes.size() || bytes[i] == '\0') {
            arguments.emplace_back(bytes.substr(start, i - start));
            allUtf8 = allUtf8 && ostrel::InstanceWire::isUtf8(arguments.back());
            start = i + 1;
        }
    const std::optional<std::string> request = ostrel::InstanceWire::request(arguments, "/");
    if (request.has_value() != allUtf8 || (request && !ostrel::InstanceWire::isUtf8(*request)))
        __builtin_trap();
    return 0;
}
