// Feeds arbitrary bytes to the vCard reader and the contact maps built from it. The first
// byte picks the region, so the phone rules of several regions are exercised.

#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/contacts/VCardError.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static constexpr std::array<const char*, 8> regions{"US", "GB", "IT", "HU", "RU", "AU", "JP", "ZZ"};
    if (size == 0)
        return 0;
    const char* region = regions[data[0] % regions.size()];
    try {
        const auto info = ostrel::ContactsMap::buildContactInfo(std::span(data + 1, size - 1), region);
        for (const auto& [handle, photo] : info.avatars)
            if (!info.names.contains(handle))
                __builtin_trap();
        if (info.names.size() != info.contactIDs.size() || !info.ownerIdentifiers.empty())
            __builtin_trap();
    } catch (const ostrel::VCardError&) {
    }
    return 0;
}
