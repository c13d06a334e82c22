/*
 * Hands two candidate paths, systemd's own file first, to readMachineID.
 */
#include "app/platform/linux/MachineIDSource.h"

namespace ostrel {

std::optional<std::string> MachineIDSource::hardwareID() const
{
    return readMachineID({"/etc/machine-id", "/var/lib/dbus/machine-id"});
}

}  // namespace ostrel
