#pragma once

// The error for a contacts file that was not read, naming the file and the reason.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ostrel {

// A contacts file that was not read, and why; `what()` names the file and the reason.
class ContactsFileError : public std::runtime_error {
public:
    enum class Reason { missing, notPermitted, notRegularFile, tooLarge, unreadable };

    ContactsFileError(Reason reason, const std::filesystem::path& path, const std::string& detail = {});

    Reason reason() const noexcept { return reason_; }

private:
    Reason reason_;
};

}  // namespace ostrel
