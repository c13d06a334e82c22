// Any bytes as an app-message payload: fields, polls, votes and tokens never fail.

#include "ostrelkit/archives/AppMessage.h"
#include "ostrelkit/archives/KeyedArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> payload(data, size);
    ostrel::KeyedArchive::decodeRoot(payload);
    ostrel::AppMessage::token("com.apple.messages.MSMessageExtensionBalloonPlugin:0:com.example.app", payload);
    ostrel::AppMessage::poll(payload);
    ostrel::AppMessage::votes(payload);
    return 0;
}
