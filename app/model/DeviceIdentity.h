#pragma once

// The key of the last-place digest, bound to this computer: SHA-256 of the machine's
// identity (or a fallback identifier made once and kept in the settings) followed by a
// fixed text of the program's. Derived at run time, never stored.

#include "app/model/LastPlace.h"
#include "app/platform/DeviceSource.h"
#include "ostrelkit/platform/Settings.h"

#include <string>
#include <string_view>

namespace ostrel::DeviceIdentity {

inline constexpr std::string_view fallbackKey = "ostrel.device.fallbackUUID";
// Mixed into the key; changing it loses every stored place.
inline constexpr std::string_view keyContext = "org.ostrel.Ostrel.restore.placeSecret.1";
static_assert(keyContext.size() == 39);

inline constexpr std::string_view fallbackLogLine =
    "[Ostrel] DeviceIdentity: hardware UUID unavailable; using persisted fallback UUID.";

// The stored fallback identifier, made, stored and logged once when there is none.
std::string persistedFallbackUUID(Settings& defaults);

LastPlaceStore::Key placeSecret(const DeviceSource& device, Settings& defaults);

}  // namespace ostrel::DeviceIdentity
