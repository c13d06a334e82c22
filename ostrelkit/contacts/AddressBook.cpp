/*
 * Gives callers without an address book one shared, stateless object whose reads come back empty
 * at once.
 */
#include "ostrelkit/contacts/AddressBook.h"

namespace ostrel {
namespace {

class NoAddressBook final : public AddressBook {
public:
    std::optional<Reading> read(std::stop_token) const override { return std::nullopt; }
};

}  // namespace

const AddressBook& AddressBook::none()
{
    static const NoAddressBook book;
    return book;
}

}  // namespace ostrel
