/*
 * Keeps dates as text under a settings key; a missing key and text that does not parse both read
 * as nullopt.
 */
#include "app/model/SettingsDates.h"

#include "ostrelkit/base/IsoDate.h"

namespace ostrel {

std::optional<Date> readDate(const Settings& settings, std::string_view key)
{
    const std::optional<std::string> text = settings.string(key);
    return text ? parseIsoDate(*text) : std::nullopt;
}

void writeDate(Settings& settings, std::string_view key, Date date)
{
    settings.setString(key, isoDateText(date));
}

}  // namespace ostrel
