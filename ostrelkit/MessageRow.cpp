#include "ostrelkit/MessageRow.h"

#include "ostrelkit/ChatDatabase.h"

#include <cmath>

namespace ostrel {

std::optional<Date> MessageRow::knownDate() const
{
    const auto date = ChatDatabase::storedDate(rawDate);
    if (!date)
        return std::nullopt;
    return Date{std::floor(date->unixSeconds)};
}

}  // namespace ostrel
