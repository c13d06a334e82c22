// Feeds arbitrary text to the transcript's two link readers and the click decision. A
// redaction read from any link must come back unchanged from the link written for it.

#include "app/readingcore/TranscriptLinks.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view link(reinterpret_cast<const char*>(data), size);
    if (const std::optional<ostrel::Redaction> redaction = ostrel::RedactionLink::redaction(link)) {
        const std::optional<std::string> written = ostrel::RedactionLink::url({{0, 1}, *redaction});
        if (!written || ostrel::RedactionLink::redaction(*written) != redaction)
            __builtin_trap();
    }
    if (const std::optional<ostrel::UnitRange> range = ostrel::RedactInPlaceLink::range(link)) {
        const std::optional<std::string> written = ostrel::RedactInPlaceLink::url(*range);
        if (!written || ostrel::RedactInPlaceLink::range(*written) != range)
            __builtin_trap();
    }
    const ostrel::LinkClick::Action action = ostrel::LinkClick::read(link, static_cast<int64_t>(size));
    if (const auto* redact = std::get_if<ostrel::LinkClick::Redact>(&action))
        if (redact->output.location < 0 || redact->output.length < 1 ||
            redact->output.location + redact->output.length > static_cast<int64_t>(size))
            __builtin_trap();
    return 0;
}
