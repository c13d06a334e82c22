/*
 * Turns a page state into a short word; the failed state alone adds its message, in parentheses.
 */
#include "app/model/PageDetail.h"

namespace ostrel {

std::string PageDetail::text() const
{
    switch (kind) {
    case Kind::none: return "none";
    case Kind::loading: return "loading";
    case Kind::loaded: return "loaded";
    case Kind::empty: return "empty";
    case Kind::failed: return "failed(" + message + ")";
    }
    return "none";
}

}  // namespace ostrel
