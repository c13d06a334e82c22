// Feeds arbitrary bytes, read as UTF-8, to the detector with every category enabled. The
// bytes are also cut at each record separator (0x1E) into a few messages of one sender a
// minute apart, so the joined, answer and key-block passes see them too. Every range must
// lie inside its body; long bodies and long runs of one character must finish quickly.

#include "ostrelkit/detection/SecretDetector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void checkInside(const std::vector<ostrel::IntRange>& ranges, size_t length)
{
    for (const ostrel::IntRange range : ranges)
        if (range.lower < 0 || range.upper > static_cast<int64_t>(length) || range.length() < 1)
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string body = ostrel::toValidUtf8(bytes);
    const size_t length = ostrel::toUtf16(body).size();
    checkInside(ostrel::SecretDetector::ranges(std::string_view(body), ostrel::SecretCategorySet::all()), length);

    std::vector<ostrel::MessageRecord> records;
    std::vector<size_t> lengths;
    size_t start = 0;
    while (start <= body.size() && records.size() < 8) {
        const size_t end = std::min(body.find('\x1e', start), body.size());
        std::string text = body.substr(start, end - start);
        lengths.push_back(ostrel::toUtf16(text).size());
        const bool ink = !text.empty() && text[0] == '!';
        const ostrel::Date date{60.0 * static_cast<double>(records.size())};
        records.push_back({.guid = "m" + std::to_string(records.size()),
                           .date = date,
                           .speaker = "Them",
                           .isTarget = true,
                           .text = std::move(text),
                           .isInvisibleInk = ink});
        start = end + 1;
    }
    for (const bool gated : {true, false}) {
        for (const ostrel::DetectedSecret& secret :
             ostrel::SecretDetector::detect(records, ostrel::SecretCategorySet::all(), gated)) {
            const size_t index = std::stoul(secret.guid.substr(1));
            checkInside({secret.range}, lengths.at(index));
        }
    }
    return 0;
}
