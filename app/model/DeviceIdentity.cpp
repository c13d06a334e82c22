/*
 * Derives the 32-byte key that LastPlaceStore digests with. The hardware identifier is preferred,
 * and a random one kept in the settings stands in for it.
 */
#include "app/model/DeviceIdentity.h"

#include "ostrelkit/base/Digest.h"
#include "ostrelkit/base/Uuid.h"
#include "ostrelkit/platform/Log.h"


namespace ostrel::DeviceIdentity {

std::string persistedFallbackUUID(Settings& defaults)
{
    // An empty stored value counts as none and is replaced.
    if (const std::optional<std::string> stored = defaults.string(fallbackKey); stored && !stored->empty())
        return *stored;
    const std::string made = Uuid::random().text();
    defaults.setString(fallbackKey, made);
    static const Log log("device");
    log.info(fallbackLogLine);
    return made;
}

LastPlaceStore::Key placeSecret(const DeviceSource& device, Settings& defaults)
{
    std::optional<std::string> text = device.hardwareID();
    if (!text || text->empty())
        text = persistedFallbackUUID(defaults);
    // The same identity must come back at each launch, since another one yields another key and
    // earlier digests stop matching.
    const std::string combined = *text + std::string(keyContext);
    return Digest::sha256(combined);
}

}  // namespace ostrel::DeviceIdentity
