#pragma once

// The desktop's address book on Linux: Evolution Data Server, which GNOME Contacts and the
// online accounts keep their contacts in, read through libebook.

#include "ostrelkit/contacts/AddressBook.h"
#include "ostrelkit/platform/Environment.h"

#include <chrono>

namespace ostrel {

// Reads every enabled address book of Evolution Data Server on the session bus. Asks
// nothing when the environment names no session bus or no address-book service is there
// to answer (running or activatable), so a desktop without one costs nothing. The read
// runs on the calling thread with a GLib main context of its own. The service is first
// asked a question of its bus connection's own, which it answers at once whatever it is
// doing: one that has not answered within `wait` gives no answer. A stop cancels every
// question under way, so the read ends at once.
class DesktopAddressBook final : public AddressBook {
public:
    static constexpr std::chrono::seconds defaultWait{8};

    explicit DesktopAddressBook(const Environment& environment, std::chrono::milliseconds wait = defaultWait);

    std::optional<Reading> read(std::stop_token stop) const override;

    // The process's own, for the program's entry and the kit's defaults.
    static const AddressBook& desktop();

private:
    const Environment& environment_;
    std::chrono::milliseconds wait_;
};

}  // namespace ostrel
