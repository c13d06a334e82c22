#pragma once

// Locale, zone and record helpers shared by the fit tests.

#include "ostrelkit/extraction/MessageRecord.h"

#include <gtest/gtest.h>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>
#include <string>

namespace ostrel::test {

// Makes en_US (or another locale) and a zone the process defaults for one test, and gives
// the old ones back.
class LocaleAndZone : public ::testing::Test {
protected:
    void use(const char* zone, const char* locale = "en_US")
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }
    // The user's calendar under the current defaults.
    std::unique_ptr<icu::Calendar> calendar() const
    {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::Calendar>(icu::Calendar::createInstance(status));
    }
    void SetUp() override
    {
        savedZone_.reset(icu::TimeZone::createDefault());
        savedLocale_ = icu::Locale::getDefault();
        use("America/New_York");
    }
    void TearDown() override
    {
        icu::TimeZone::adoptDefault(savedZone_.release());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
    }

private:
    std::unique_ptr<icu::TimeZone> savedZone_;
    icu::Locale savedLocale_;
};

inline MessageRecord message(double unixSeconds, std::string speaker = "Me", std::string text = "Hi",
                             size_t reactions = 0)
{
    std::vector<Reaction> list(reactions, Reaction{"Them", "\u2764\uFE0F"});
    return {.guid = std::string("g") + std::to_string(static_cast<int64_t>(unixSeconds)),
            .date = Date{unixSeconds},
            .speaker = std::move(speaker),
            .service = "iMessage",
            .text = std::move(text),
            .reactions = std::move(list)};
}

}  // namespace ostrel::test
