/*
 * Checks the texts a user reads about whether an export fits a chat assistant: the answer chosen
 * from the measurements, its sentence, the wording of a date range, and the summary of secrets
 * found. Table-driven tests fill a FitInputs step by step and compare whole strings, so a change
 * of wording has to be made here too. The date and number texts depend on the process-wide default
 * zone and locale, so those tests call use() before they format anything.
 */
#include "ostrelkit/fit/FitText.h"
#include "ostrelkit/fit/FoundSentence.h"
#include "ostrelkit/fit/ScopeText.h"
#include "ostrelkit/detection/SecretCategoryText.h"
#include "ostrelkit/fit/TargetCatalog.h"
#include "support/FitTestSupport.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

class FitTextTest : public ostrel::test::LocaleAndZone {};

TEST_F(FitTextTest, EveryAnswer)
{
    struct Case {
        const char* name;
        std::optional<TokenMeter> meter;
        bool pageEmpty;
        bool fillInReady;
        FitAnswer answer;
    };
    // The window is fixed at 16,000 tokens, of which 92% may be pasted, so the paste limit in the
    // cases is 14,720.
    const auto meter = [](int64_t tokens, int64_t messages, int64_t api) {
        return TokenMeter{tokens, 16'000, "ChatGPT Free", messages, api};
    };
    // The cases pin the order of precedence. No messages wins over a missing topic, and a missing
    // topic wins over size: 2,000,000 tokens exceed even the file limit of 1,050,000, yet the
    // answer is still needsTopic. Only after that do the two limits count, and both are inclusive.
    const Case cases[] = {
        {"nothing measured yet", std::nullopt, false, true, FitAnswer::reading},
        {"nothing measured, empty page", std::nullopt, true, true, FitAnswer::noMessages},
        {"no messages beats a missing topic", meter(10, 0, 1'050'000), false, false, FitAnswer::noMessages},
        {"missing topic beats an oversize payload", meter(2'000'000, 5, 1'050'000), false, false, FitAnswer::needsTopic},
        {"at the paste limit", meter(14'720, 5, 1'050'000), false, true, FitAnswer::fits},
        {"one over, file limit 0", meter(14'721, 5, 0), false, true, FitAnswer::overCapacity},
        {"one over, file limit equal", meter(14'721, 5, 14'721), false, true, FitAnswer::tooLongToPaste},
        {"over the file limit", meter(1'050'001, 5, 1'050'000), false, true, FitAnswer::overCapacity},
    };
    for (const Case& c : cases) {
        FitInputs inputs;
        inputs.meter = c.meter;
        inputs.pageEmpty = c.pageEmpty;
        inputs.fillInReady = c.fillInReady;
        EXPECT_EQ(FitText::answer(inputs), c.answer) << c.name;
    }
}

TEST_F(FitTextTest, SentencesWordForWord)
{
    const std::pair<FitAnswer, const char*> cases[] = {
        {FitAnswer::reading, "Reading messages\xE2\x80\xA6"},
        {FitAnswer::noMessages, "No messages in this range."},
        {FitAnswer::needsTopic, "Type the topic for your prompt first."},
        {FitAnswer::fits, "Fits in one Claude Pro message."},
        {FitAnswer::tooLongToPaste, "Too long to paste into Claude Pro."},
        {FitAnswer::overCapacity, "Too long for Claude Pro, even as a file."},
    };
    for (const auto& [answer, sentence] : cases)
        EXPECT_EQ(FitText::sentence(answer, "Claude Pro"), sentence) << rawValue(answer);
    // A second name shows that the sentence takes the label it is given and has none built in.
    EXPECT_EQ(FitText::sentence(FitAnswer::overCapacity, "Gemini Free"), "Too long for Gemini Free, even as a file.");

    FitInputs inputs;
    // Index 2 is Gemini and its tier 2 is "Pro / Ultra", so reordering the built-in catalogue
    // breaks these lines. measure() takes tokens, then messages, and fills in the window, label
    // and file limit from the target and plan.
    inputs.target = TargetCatalog::builtin()[2];
    inputs.plan = inputs.target.pasteTiers[2];
    EXPECT_EQ(FitText::targetLabel(inputs), "Gemini Pro / Ultra");
    EXPECT_EQ(inputs.measure(7, 3), (TokenMeter{7, 1'000'000, "Gemini Pro / Ultra", 3, 1'048'576}));
    // Both plans have a window of 5, so there is nothing to choose between and the label leaves
    // out the plan name.
    inputs.target = ContextTarget{"solo", "Solo", 10, {{"A", 5}, {"B", 5}}};
    inputs.plan = inputs.target.pasteTiers[1];
    EXPECT_EQ(FitText::targetLabel(inputs), "Solo");
}

TEST_F(FitTextTest, ScopeDatesTitlesAndSummaries)
{
    use("UTC");
    const auto at = [](double unix) { return Date{unix}; };
    // The current time is passed in, so the expected texts do not change with the day the test
    // runs.
    const Date now = at(1'718'000'000);             // June 2024
    const Date march5 = at(1'709'640'000);          // 2024-03-05 12:00
    const Date june7 = at(1'717'761'600);           // 2024-06-07 12:00
    const Date march5Past = at(1'678'017'600);      // 2023-03-05 12:00
    const Date june7Past = at(1'686'139'200);       // 2023-06-07 12:00
    const Date dec20 = at(1'671'537'600);           // 2022-12-20 12:00
    const Date jan3 = at(1'672'747'200);            // 2023-01-03 12:00

    // The year appears only where it is needed: not at all when both days fall in the year of
    // `now`, once at the end when they share another year, and on both days when the years differ.
    EXPECT_EQ(ScopeText::dates({march5, june7}, now), "Mar 5 to Jun 7");
    EXPECT_EQ(ScopeText::dates({march5Past, june7Past}, now), "Mar 5 to Jun 7, 2023");
    EXPECT_EQ(ScopeText::dates({dec20, jan3}, now), "Dec 20, 2022 to Jan 3, 2023");

    FitInputs inputs;
    const std::pair<DatePreset, const char*> titles[] = {
        {DatePreset::all, "Everything"},          {DatePreset::year, "Last year"},
        {DatePreset::sixMonths, "Last 6 months"}, {DatePreset::ninetyDays, "Last 3 months"},
        {DatePreset::thirtyDays, "Last month"},   {DatePreset::custom, "Custom dates"},
    };
    for (const auto& [preset, title] : titles) {
        inputs.preset = preset;
        EXPECT_EQ(ScopeText::title(inputs, now), title);
    }
    // The loop ended on DatePreset::custom, which is still set here. With a range present, the
    // dates replace the title "Custom dates", so custom has to stay last in the table.
    inputs.customRange = DateRange{march5, june7};
    EXPECT_EQ(ScopeText::title(inputs, now), "Mar 5 to Jun 7");

    EXPECT_EQ(ScopeText::summary(inputs), std::nullopt);
    // With one end of the dates missing, the summary drops both and shows the count alone.
    inputs.stats = FitInputs::ScopeStats{1'234, std::nullopt, june7};
    EXPECT_EQ(ScopeText::summary(inputs), "1,234 messages");
    // summary() is given no current time, and it writes the year on both days even though they
    // share one.
    inputs.stats = FitInputs::ScopeStats{1, march5, june7};
    EXPECT_EQ(ScopeText::summary(inputs), "1 messages \u00B7 Mar 5, 2024 to Jun 7, 2024");

    // groupedNumber() takes no locale, so the dots can only come from the default that use() has
    // just changed.
    use("UTC", "de_DE");
    EXPECT_EQ(ScopeText::groupedNumber(1'234'567), "1.234.567");
}

// Formats and calendars are built once and kept: a later change of the default zone or
// locale must still show, in either direction, and a zone given outright must not stick.
TEST_F(FitTextTest, KeptFormatsFollowTheDefaultZoneAndLocale)
{
    const Date newYear{1'704'078'000};          // 2024-01-01 03:00 UTC, still 2023 in New York
    const Date nextDay{newYear.unixSeconds + 86'400};
    const Date now{1'718'000'000};               // June 2024
    const std::unique_ptr<icu::TimeZone> tokyo(icu::TimeZone::createTimeZone("Asia/Tokyo"));
    struct Step {
        const char* zone;
        const char* locale;
        const char* dates;
        const char* tokyoDay;
        const char* count;
    };
    // The steps change the zone alone, then both, then the locale alone, then both again, and the
    // fourth repeats the first to show that going back works too. Only the days and numbers follow
    // the locale; the word "to" stays English.
    const Step steps[] = {
        {"UTC", "en_US", "Jan 1 to Jan 2", "Jan 1, 2024", "12,345"},
        {"America/New_York", "en_US", "Dec 31, 2023 to Jan 1, 2024", "Jan 1, 2024", "12,345"},
        {"UTC", "de_DE", "1. Jan. to 2. Jan.", "1. Jan. 2024", "12.345"},
        {"UTC", "en_US", "Jan 1 to Jan 2", "Jan 1, 2024", "12,345"},
        {"America/New_York", "de_DE", "31. Dez. 2023 to 1. Jan. 2024", "1. Jan. 2024", "12.345"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.zone) + " " + step.locale);
        use(step.zone, step.locale);
        EXPECT_EQ(ScopeText::dates({newYear, nextDay}, now), step.dates);
        // The Tokyo day is the same in each zone. If that zone stuck, the next New York step would
        // begin on Jan 1, because 03:00 UTC is already noon in Tokyo, and not on Dec 31.
        EXPECT_EQ(ScopeText::longDay(newYear, icu::Locale::getDefault(), *tokyo), step.tokyoDay);
        EXPECT_EQ(ScopeText::groupedNumber(12'345), step.count);
    }
}

TEST(FoundSentence, CountsTheThreeLargestCategories)
{
    using C = SecretCategory;
    struct Case {
        std::vector<C> found;
        std::optional<std::string> sentence;
    };
    // Categories go by falling count, and ties do not follow the order of finding: the seed phrase
    // is found first but named after the password. In the third case 4 + 2 + 1 marks are named,
    // which leaves "2 more" of the 9.
    const Case cases[] = {
        {{}, std::nullopt},
        {{C::password, C::creditCard, C::password, C::apiKey, C::password}, "5 found: 3 passwords, 1 card number, 1 API key."},
        {{C::idNumber, C::bankAccount, C::apiKey, C::creditCard, C::password, C::creditCard, C::password, C::password,
          C::password},
         "9 found: 4 passwords, 2 card numbers, 1 API key, 2 more."},
        {{C::seedPhrase, C::password}, "2 found: 1 password, 1 seed phrase."},
        {{C::invisibleInk, C::invisibleInk, C::ssn}, "3 found: 2 Invisible Ink messages, 1 Social Security number."},
    };
    for (const Case& c : cases) {
        // The marks all cover the same range, so the totals show that overlapping marks are
        // counted one by one.
        std::vector<Transcript::HighlightMark> marks;
        for (const C category : c.found)
            marks.push_back({{0, 1}, category});
        EXPECT_EQ(foundSentence(marks), c.sentence);
    }
}

TEST(SecretCategoryText, NounsAndSymbols)
{
    // Zero takes the plural, and only a count of one takes the singular.
    EXPECT_EQ(foundNoun(SecretCategory::password, 0), "passwords");
    EXPECT_EQ(foundNoun(SecretCategory::password, 1), "password");
    EXPECT_EQ(foundNoun(SecretCategory::standingCode, 2), "door or PIN codes");
    EXPECT_EQ(foundNoun(SecretCategory::idNumber, 1), "ID number");
    EXPECT_EQ(reviewSymbol(SecretCategory::recoveryKey), "lifepreserver");
    EXPECT_EQ(reviewSymbol(SecretCategory::apiKey), "key.horizontal");
}

}  // namespace
