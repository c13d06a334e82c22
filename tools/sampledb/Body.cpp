#include "tools/sampledb/Body.h"

namespace ostrel::sample {

BodyColumns encodeBody(const std::string& text, Rng& rng)
{
    // The draw decides, once archived bodies can be written, which rows keep their text
    // column as well (older rows) and which have only the archive (most newer rows).
    const uint64_t storage = rng.below(100);
    (void)storage;
    return BodyColumns{text, std::nullopt};
}

void setBody(Message& message, const std::string& text, Rng& rng)
{
    BodyColumns columns = encodeBody(text, rng);
    message.text = std::move(columns.text);
    message.attributedBody = std::move(columns.attributedBody);
}

}  // namespace ostrel::sample
