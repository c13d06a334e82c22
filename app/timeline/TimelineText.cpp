#include "app/timeline/TimelineText.h"

#include "ostrelkit/fit/ScopeText.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <tuple>

namespace ostrel::TimelineText {

namespace {

constexpr double millisecondsPerSecond = 1000.0;

// Building a pattern generator costs far more than formatting, and the axis formats on
// every paint: formats are kept per skeleton, locale and zone. The timeline lives on the
// main thread only.
icu::SimpleDateFormat* formatFor(const char* skeleton)
{
    using Key = std::tuple<std::string, std::string, std::string>;
    static std::map<Key, std::unique_ptr<icu::SimpleDateFormat>> formats;
    const icu::Locale& locale = icu::Locale::getDefault();
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString zoneID;
    zone->getID(zoneID);
    std::string zoneName;
    zoneID.toUTF8String(zoneName);
    Key key{skeleton, locale.getName(), zoneName};
    if (const auto found = formats.find(key); found != formats.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    format->setTimeZone(*zone);
    return formats.emplace(std::move(key), std::move(format)).first->second.get();
}

}  // namespace

std::string formatted(Date date, const char* skeleton)
{
    icu::SimpleDateFormat* format = formatFor(skeleton);
    if (format == nullptr)
        return {};
    icu::UnicodeString text;
    format->format(date.unixSeconds * millisecondsPerSecond, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string binTitle(const TimelineBin& bin, ConversationTimeline::Unit unit)
{
    switch (unit) {
    case ConversationTimeline::Unit::day:
        return formatted(bin.start, "EEEEMMMd");
    case ConversationTimeline::Unit::week:
        return "Week of " + formatted(bin.start, "yMMMd");
    case ConversationTimeline::Unit::month:
        return formatted(bin.start, "MMMMy");
    }
    return {};
}

std::string messages(int64_t count)
{
    return ScopeText::groupedNumber(count) + " messages";
}

}  // namespace ostrel::TimelineText
