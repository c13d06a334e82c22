#pragma once

// Records, zones and small helpers shared by the transcript tests.

#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/base/Text.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

inline std::unique_ptr<icu::TimeZone> zone(const char* identifier)
{
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(identifier));
}

// Makes the given zone the process default for one test, and gives the old one back.
class DefaultZone : public ::testing::Test {
protected:
    void useZone(const char* identifier) { icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(identifier)); }
    void SetUp() override { saved_.reset(icu::TimeZone::createDefault()); }
    void TearDown() override { icu::TimeZone::adoptDefault(saved_.release()); }

private:
    std::unique_ptr<icu::TimeZone> saved_;
};

// A plain record: a guid, a date, a speaker and a text; the rest by assignment.
inline MessageRecord record(std::optional<std::string> guid, double unixSeconds, std::string speaker, std::string text)
{
    return {.guid = std::move(guid),
            .date = Date{unixSeconds},
            .speaker = std::move(speaker),
            .service = "iMessage",
            .text = std::move(text)};
}

inline std::string utf8(const U16String& text) { return toUtf8(text); }

}  // namespace ostrel::test
