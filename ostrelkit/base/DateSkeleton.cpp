#include "ostrelkit/base/DateSkeleton.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <map>
#include <memory>
#include <utility>

namespace ostrel {

namespace {

// Building a pattern generator and a format costs tens of microseconds, formatting with
// them one: the timeline writes its dates on every step of a drag. Each thread keeps the
// formats it has built, by skeleton and locale; the zone is set again only when it differs.
icu::SimpleDateFormat* formatFor(const char* skeleton, const icu::Locale& locale)
{
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<icu::SimpleDateFormat>> formats;
    std::pair<std::string, std::string> key{skeleton, locale.getName()};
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
    return formats.emplace(std::move(key), std::move(format)).first->second.get();
}

}  // namespace

std::string dateBySkeleton(Date date, const char* skeleton, const icu::Locale& locale, const icu::TimeZone* zone)
{
    icu::SimpleDateFormat* format = formatFor(skeleton, locale);
    if (format == nullptr)
        return {};
    // The default zone is read at each call, so a change of the user's zone shows at once.
    std::unique_ptr<icu::TimeZone> defaultZone;
    if (zone == nullptr) {
        defaultZone.reset(icu::TimeZone::createDefault());
        zone = defaultZone.get();
    }
    if (format->getTimeZone() != *zone)
        format->setTimeZone(*zone);
    icu::UnicodeString text;
    format->format(date.unixSeconds * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace ostrel
