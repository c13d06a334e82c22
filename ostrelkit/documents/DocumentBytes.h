#pragma once

// What a document writer gives back: the bytes of the file, or the sentence that says why
// the file cannot be written. A file of no bytes is still a file, never a failure.

#include <optional>
#include <string>
#include <utility>

namespace ostrel {

class DocumentBytes {
public:
    static DocumentBytes of(std::string bytes) { return DocumentBytes(std::move(bytes), std::nullopt); }
    static DocumentBytes failure(std::string reason) { return DocumentBytes({}, std::move(reason)); }

    bool ok() const { return !reason_; }
    // The file's bytes; empty after a failure.
    const std::string& bytes() const& { return bytes_; }
    std::string&& bytes() && { return std::move(bytes_); }
    // The user-facing sentence of a failure; empty when the file was written.
    const std::string& reason() const
    {
        static const std::string none;
        return reason_ ? *reason_ : none;
    }

private:
    DocumentBytes(std::string bytes, std::optional<std::string> reason)
        : bytes_(std::move(bytes)), reason_(std::move(reason))
    {
    }

    std::string bytes_;
    std::optional<std::string> reason_;
};

}  // namespace ostrel
