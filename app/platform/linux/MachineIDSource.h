#pragma once

// The machine id of systemd (/etc/machine-id, else D-Bus's copy) as this computer's
// identity.

#include "app/platform/DeviceSource.h"

namespace ostrel {

class MachineIDSource final : public DeviceSource {
public:
    std::optional<std::string> hardwareID() const override;
};

}  // namespace ostrel
