#pragma once

// The error for contacts that may not be read.

#include <stdexcept>
#include <string_view>

namespace ostrel::ContactsMap {

// Reading contacts was not allowed: on Linux, no address book answers and there is no
// readable contacts file.
class ContactsError : public std::runtime_error {
public:
    enum class Code { accessDenied };

    explicit ContactsError(Code code = Code::accessDenied);

    Code code() const noexcept { return code_; }
    static std::string_view description(Code code);

    bool operator==(const ContactsError& other) const noexcept { return code_ == other.code_; }

private:
    Code code_;
};

}  // namespace ostrel::ContactsMap
