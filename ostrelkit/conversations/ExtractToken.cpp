/*
 * Turns a cancelled token into an exception that ends the read.
 */
#include "ostrelkit/conversations/ExtractToken.h"

#include "ostrelkit/extraction/ExtractionCancelled.h"

namespace ostrel {

void ExtractToken::check() const
{
    if (isCancelled())
        throw ExtractionCancelled();
}

}  // namespace ostrel
