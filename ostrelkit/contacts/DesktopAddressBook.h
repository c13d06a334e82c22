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
// runs on a thread of its own with its own GLib main context; a read that has not ended
// within `wait` is cancelled and left to end on its own, and gives no answer.
class DesktopAddressBook final : public AddressBook {
public:
    static constexpr std::chrono::seconds defaultWait{8};

    explicit DesktopAddressBook(const Environment& environment, std::chrono::milliseconds wait = defaultWait);

    std::optional<Reading> read() const override;

    // The process's own, for the program's entry and the kit's defaults.
    static const AddressBook& desktop();

private:
    const Environment& environment_;
    std::chrono::milliseconds wait_;
};

}  // namespace ostrel
