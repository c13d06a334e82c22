/*
 * Checks the words SpokenText gives for a masked item, for its redact action and for a day, each
 * against a literal string. The label cases pass only a title and a masked value. The day cases
 * also pass the present moment, a time zone and a locale, so the tests supply what the machine's
 * clock and settings otherwise would.
 */
#include "app/style/SpokenText.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <gtest/gtest.h>

#include <memory>

using namespace ostrel;

TEST(SpokenText, ReviewItemAndRedactLabels)
{
    struct Case {
        const char* title;
        const char* masked;
        const char* item;
        const char* redact;
    };
    // Bullets choose the form. What is left beside them follows "ending"; bullets alone leave just
    // the title; a value without bullets follows a comma, even when it is empty. From "•••• •• 42"
    // two spaces and 42 remain, and the space after "ending" makes three. The redact form lowers
    // the title's first letter, É included, but API and a lone X keep their capitals.
    const Case cases[] = {
        {"Card number", "••••••••", "Card number", "Redact card number"},
        {"Card number", "••••4242", "Card number ending 4242", "Redact card number ending 4242"},
        {"Card number", "•••• •• 42", "Card number ending   42", "Redact card number ending   42"},  // spaces kept
        {"Email", "a@b.example", "Email, a@b.example", "Redact email, a@b.example"},
        {"Password", "", "Password, ", "Redact password, "},
        {"API key", "••••••", "API key", "Redact API key"},
        {"X", "••", "X", "Redact X"},
        {"Élan", "•x", "Élan ending x", "Redact élan ending x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpokenText::reviewItem(c.title, c.masked), c.item) << c.title << " / " << c.masked;
        EXPECT_EQ(SpokenText::redact(c.title, c.masked), c.redact) << c.title << " / " << c.masked;
    }
}

TEST(SpokenText, DayShowsTheYearOnlyWhenItDiffers)
{
    // createTimeZone hands its caller ownership, and the cases hold plain references, so these
    // pointers must outlive the table.
    const std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    const std::unique_ptr<icu::TimeZone> tokyo(icu::TimeZone::createTimeZone("Asia/Tokyo"));
    const icu::Locale english("en_US");
    struct Case {
        const char* what;
        double date;
        double now;
        const icu::TimeZone& zone;
        const char* expected;
    };
    const Case cases[] = {
        {"same year", 1741132800, 1750000000, *utc, "March 5"},                 // 2025-03-05, asked mid-2025
        {"earlier year", 1709596800, 1750000000, *utc, "March 5, 2024"},        // 2024-03-05
        {"New Year's Eve asked on 1 January", 1735603200, 1735689600, *utc, "December 31, 2024"},
        // 2024-12-31 20:00 UTC is already 1 January in Tokyo: the same year as a Tokyo "now".
        {"judged in the calendar's zone", 1735675200, 1735700000, *tokyo, "January 1"},
        {"judged in UTC it is last year", 1735675200, 1735700000, *utc, "December 31, 2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpokenText::day(Date{c.date}, Date{c.now}, c.zone, english), c.expected) << c.what;
}

// Each answer follows its own call's locale, zone and year, whatever the calls before it asked.
TEST(SpokenText, DayAnswersEachCallInItsOwnLocaleAndZone)
{
    const std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    const std::unique_ptr<icu::TimeZone> tokyo(icu::TimeZone::createTimeZone("Asia/Tokyo"));
    const icu::Locale english("en_US");
    const icu::Locale german("de_DE");
    struct Case {
        double date;
        const icu::TimeZone& zone;
        const icu::Locale& locale;
        const char* expected;
    };
    // 2024-12-31 20:00 UTC, asked early on 1 January 2025 (UTC): in Tokyo it is already 2025.
    const double eve = 1735675200, now = 1735700000;
    // Neighbouring rows switch zone, locale or both, except one pair that changes only the date:
    // from 31 December to 1 January in UTC and English, where the year drops out.
    const Case cases[] = {
        {eve, *utc, english, "December 31, 2024"},
        {eve, *tokyo, english, "January 1"},
        {eve, *utc, german, "31. Dezember 2024"},
        {eve, *tokyo, german, "1. Januar"},
        {eve, *utc, english, "December 31, 2024"},
        {1735689600, *utc, english, "January 1"},
        {eve, *tokyo, german, "1. Januar"},
        {eve, *utc, german, "31. Dezember 2024"},
    };
    // The second round opens with UTC and English straight after UTC and German, so the first row
    // too is asked with other settings just before it.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
            EXPECT_EQ(SpokenText::day(Date{c.date}, Date{now}, c.zone, c.locale), c.expected)
                << c.locale.getName() << " " << c.expected << " (round " << round << ")";
}
