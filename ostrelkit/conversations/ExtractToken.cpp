#include "ostrelkit/conversations/ExtractToken.h"

#include "ostrelkit/extraction/ExtractionCancelled.h"

namespace ostrel {

void ExtractToken::cancel()
{
    std::lock_guard guard(lock_);
    cancelled_ = true;
}

bool ExtractToken::isCancelled() const
{
    std::lock_guard guard(lock_);
    return cancelled_;
}

void ExtractToken::check() const
{
    if (isCancelled())
        throw ExtractionCancelled();
}

}  // namespace ostrel
