// Feeds arbitrary bytes to the readers of the JSON the application keeps on disk and in
// its settings: the built-in prompt resource, the saved prompts file and the stored
// redaction anchors (current and older format). The first byte picks the reader.

#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/prompts/PromptLibrary.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace ostrel;

namespace {

MessageRecord record(const char* guid, const char* text)
{
    return {.guid = std::string(guid), .date = Date::referenceDate(), .speaker = "Me", .text = text};
}

void loadAndSaveAnchors(std::string_view key, std::string_view bytes)
{
    MemorySettings settings;
    settings.setData(key, Settings::Data(bytes.begin(), bytes.end()));
    RedactionStore store(settings, RedactionSecret{[] { return *FingerprintKey::fromBytes(std::array<uint8_t, 32>{7}); }});
    const RedactionStore::Messages messages({record("a", "my pin is 4417"), record("b", "see you at 5"),
                                             record("c", "\xF0\x9F\x98\x80 emoji first")});
    const auto loaded = store.load(messages);
    store.save(loaded.redactions, messages);
    (void)store.snapshot().redactions(messages.records());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        (void)PromptLibrary::decode(bytes);
        break;
    case 1:
        if (const auto prompts = PromptStore::decode(bytes)) {
            // Whatever decodes must survive its own round trip.
            if (!PromptStore::decode(PromptStore::encode(*prompts)))
                __builtin_trap();
        }
        break;
    case 2:
        loadAndSaveAnchors(RedactionStore::anchorsKey, bytes);
        break;
    default:
        loadAndSaveAnchors(RedactionStore::legacyAnchorsKey, bytes);
        break;
    }
    return 0;
}
