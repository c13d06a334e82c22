#pragma once

// The token that lets a newer read cancel the read it replaces.

#include <mutex>

namespace ostrel {

// The cancellation flag that one reading thread and the thread that started the read
// share: opening another conversation cancels the token of the read it replaces, which
// then stops at its next check. Once cancelled, a token stays cancelled.
class ExtractToken {
public:
    ExtractToken() = default;
    ExtractToken(const ExtractToken&) = delete;
    ExtractToken& operator=(const ExtractToken&) = delete;

    void cancel();
    bool isCancelled() const;
    // Throws ExtractionCancelled when the token was cancelled.
    void check() const;

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
};

}  // namespace ostrel
