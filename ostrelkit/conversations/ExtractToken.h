#pragma once

// The token that lets a newer read cancel the read it replaces.

#include <stop_token>

namespace ostrel {

// The cancellation flag that one reading thread and the thread that started the read
// share: opening another conversation cancels the token of the read it replaces, which
// then stops at its next check. Once cancelled, a token stays cancelled.
class ExtractToken {
public:
    ExtractToken() = default;
    ExtractToken(const ExtractToken&) = delete;
    ExtractToken& operator=(const ExtractToken&) = delete;

    void cancel() { source_.request_stop(); }
    bool isCancelled() const { return source_.stop_requested(); }
    // Throws ExtractionCancelled when the token was cancelled.
    void check() const;
    // Reports the cancellation to code that checks a stop token (the extractor's row loop).
    std::stop_token token() const { return source_.get_token(); }

private:
    std::stop_source source_;
};

}  // namespace ostrel
