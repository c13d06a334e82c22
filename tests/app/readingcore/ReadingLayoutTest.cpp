/*
 * Checks the step that turns transcript text into a list of runs, each with a role and either
 * made-up text or a range of the payload. Most tests write the runs as short strings and compare
 * whole lists, so a missing, extra or misplaced run shows up. Others cover the inline tags inside
 * a body, the cutting of a transcript into day chunks, the prompt and the stopping of a walk. Two
 * tests change ICU's default locale and zone, which the day headings follow.
 */
#include "app/readingcore/ReadingLayout.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace ostrel {
namespace {

using ReadingLayout::Run;

// Each run as "role:text", made-up text in quotes, payload text in brackets.
std::vector<std::string> described(const U16String& text, const std::vector<Run>& runs)
{
    std::vector<std::string> out;
    for (const Run& run : runs) {
        std::string line = std::string(roleName(run.role)) + ":";
        // The kind of text decides the marks around it, so the expected strings also prove whether
        // a run was made up or points into the payload.
        if (const auto* made = std::get_if<U16String>(&run.text))
            line += "\"" + toUtf8(*made) + "\"";
        else {
            const UnitRange range = std::get<UnitRange>(run.text);
            line += "[" + toUtf8(U16View(text).substr(range.location, range.length)) + "]";
        }
        out.push_back(line);
    }
    return out;
}

// Walks the whole text as one range with an empty stop function, so the walk runs to its end.
std::vector<std::string> laidOut(const std::string& utf8, std::optional<U16String> them = std::nullopt)
{
    const U16String text = toUtf16(utf8);
    return described(text, ReadingLayout::lines(text, {0, static_cast<int64_t>(text.size())}, them, {}));
}

TEST(ReadingLayout, GroupsSpeakersUntilADayEventOrStrangeLine)
{
    using Lines = std::vector<std::string>;
    struct Case {
        std::string text;
        Lines expected;
    };
    // A name is written once and again only after something breaks the group. An indented line
    // joins the body after a U+2028 separator, and a "# " line yields no run and leaves the group
    // whole. An event ends the group, so Ann is named again after it. "9:41 Ann:x" lacks the space
    // after the colon, so the full line becomes a body behind an empty time. "Me " with a space is
    // not "Me" and counts as another speaker. Days that can't be read are only uppercased.
    const Case cases[] = {
        {"9:41 Ann: a\n9:42 Ann: b",
         {"speakerThem:\"\nAnn\"", "time:\"\n9:41\t\"", "body:[a]", "time:\"\n9:42\t\"", "body:[b]"}},
        {"9:41 Ann: a\n        more\n# header\n9:42 Ann: b",
         {"speakerThem:\"\nAnn\"", "time:\"\n9:41\t\"", "body:[a]", "body:\"\u2028\"", "body:[more]",
          "time:\"\n9:42\t\"", "body:[b]"}},
        {"9:41 Ann: a\n9:41 \u2014 Ann left\n9:42 Ann: b",
         {"speakerThem:\"\nAnn\"", "time:\"\n9:41\t\"", "body:[a]", "time:\"\n9:41\t\"", "event:[Ann left]",
          "speakerThem:\"\nAnn\"", "time:\"\n9:42\t\"", "body:[b]"}},
        {"9:43 \u2014 ", {"time:\"\n9:43\t\""}},
        {"9:41 Ann:x\n9:41 Ann: y", {"time:\"\n\t\"", "body:[9:41 Ann:x]", "speakerThem:\"\nAnn\"",
                                      "time:\"\n9:41\t\"", "body:[y]"}},
        {"9:41 Me: a\n9:42 Me : b", {"speakerMe:\"\nMe\"", "time:\"\n9:41\t\"", "body:[a]", "speakerThem:\"\nMe \"",
                                     "time:\"\n9:42\t\"", "body:[b]"}},
        {"## 2024-13-45\n## 2024-1-2 x\n## hi", {"day:\"\n2024-13-45\"", "day:\"\n2024-1-2 X\"", "day:\"\nHI\""}},
        {"## 2024-03-05 (Tuesday)", {"day:\"\nTUESDAY, MARCH 5, 2024\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(laidOut(c.text), c.expected) << c.text;
}

// A day line is written in the default locale as it is when the page is laid out, also on
// a thread that laid out pages in another locale before.
TEST(ReadingLayout, DayLinesFollowTheDefaultLocaleAndZone)
{
    // The default locale and zone are shared by the whole process, so both are kept and set again
    // at the end for the tests that follow. createDefault returns a copy that the caller owns.
    const icu::Locale savedLocale = icu::Locale::getDefault();
    const std::unique_ptr<icu::TimeZone> savedZone(icu::TimeZone::createDefault());
    struct Case {
        const char* locale;
        const char16_t* zone;
        std::string expected;
    };
    // Neighbouring rows differ in locale, zone or both, so a formatter kept from the row before
    // would give a wrong heading. Kiritimati is 14 hours ahead of UTC and Pago Pago 11 behind; the
    // heading must name March 5 in both, not a neighbouring day. The order of month, day and year
    // stays the same in all three languages.
    const Case cases[] = {
        {"en_US", u"UTC", "day:\"\nTUESDAY, MARCH 5, 2024\""},
        {"de_DE", u"UTC", "day:\"\nDIENSTAG, M\u00C4RZ 5, 2024\""},
        {"en_US", u"Pacific/Kiritimati", "day:\"\nTUESDAY, MARCH 5, 2024\""},
        {"fr_FR", u"America/Sao_Paulo", "day:\"\nMARDI, MARS 5, 2024\""},
        {"en_US", u"Pacific/Pago_Pago", "day:\"\nTUESDAY, MARCH 5, 2024\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // ICU calls do nothing when handed a status that already holds a failure, so it starts
        // afresh for each row.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(c.locale), status);
        ASSERT_TRUE(U_SUCCESS(status));
        // adoptDefault takes ownership of the new zone, so it must not be deleted here.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(c.zone));
        const std::vector<std::string> runs = laidOut("## 2024-03-05 (Tuesday)\n9:41 Ann: a");
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front(), c.expected);
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(savedLocale, status);
    // setDefault copies the zone, so savedZone still owns and frees its own.
    icu::TimeZone::setDefault(*savedZone);
}

// A day line's date is labelled as ICU reads it strictly as year-month-day and writes it in
// the default locale and zone, whatever the date: real days, days no calendar has, days a
// zone skipped, other digits, a mark on the tenth character; left as written when unread.
TEST(ReadingLayout, DayLinesAreReadAsIcuReadsThem)
{
    const icu::Locale savedLocale = icu::Locale::getDefault();
    const std::unique_ptr<icu::TimeZone> savedZone(icu::TimeZone::createDefault());
    // Each date is tried in each place below. The text in brackets lies past the first ten
    // characters and must not reach the heading.
    const char* const dates[] = {
        "2024-03-05 (Tue)", "2024-02-29 (Thu)", "2023-02-29 (Wed)", "1900-02-29", "2000-02-29 (Tue)",
        "1582-10-10 (x)",   "1582-10-04 (x)",   "0001-01-01 (x)",   "9999-12-31", "2024-13-01 (x)",
        "2024-00-10 (x)",   "2024-04-31 (x)",   "2024-3-05 (x)",    "2024-03-5",  "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94-03-05 (x)",
        "2024-03-05\xCC\x81 (x)", "2018-11-04 (Sun)", "2011-12-30 (Fri)", "1994-12-31 (Sat)", "0000-01-01",
    };
    struct Place {
        const char* locale;
        const char16_t* zone;
    };
    // The places pair zones that skipped local time with locales that count years differently:
    // Apia had no 2011-12-30, São Paulo had no midnight on 2018-11-04, and Thai and Islamic
    // calendars write another year than the one read.
    const Place places[] = {{"en_US", u"UTC"},
                            {"en_US", u"America/Sao_Paulo"},
                            {"de_DE", u"Pacific/Apia"},
                            {"th_TH", u"Pacific/Kiritimati"},
                            {"en_US@calendar=islamic", u"Asia/Tehran"}};
    for (const Place& place : places) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(place.locale), status);
        ASSERT_TRUE(U_SUCCESS(status));
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(place.zone));
        status = U_ZERO_ERROR;
        // Both formats take the default zone when they are made, so they are built after it is
        // set. The fixed parser locale keeps a Buddhist or Islamic default calendar from changing
        // how the year is read.
        icu::SimpleDateFormat parser(icu::UnicodeString(u"yyyy-MM-dd"), icu::Locale("en_US_POSIX"), status);
        // A lenient parser would roll 2024-04-31 over to May 1 instead of refusing it.
        parser.setLenient(false);
        icu::SimpleDateFormat formatter(icu::UnicodeString(u"EEEE, MMMM d, yyyy"), icu::Locale::getDefault(), status);
        ASSERT_TRUE(U_SUCCESS(status));
        for (const char* date : dates) {
            SCOPED_TRACE(std::string(place.locale) + " " + date);
            const U16String afterMark = toUtf16(date);
            const std::vector<size_t> bounds = graphemeBoundaries(U16View(afterMark));
            // Takes the first ten user-visible characters, not ten units. With a combining mark on
            // the tenth the head is 11 units long; a text of fewer than ten characters, such as
            // "2024-03-5", is used whole.
            const U16String head = afterMark.substr(0, bounds.size() > 10 ? bounds[10] : afterMark.size());
            U16String shown = head;
            const icu::UnicodeString source(head.data(), static_cast<int32_t>(head.size()));
            icu::ParsePosition position(0);
            const UDate parsed = parser.parse(source, position);
            // A date counts as read only if parsing met no error and used up the head. A mark left
            // over after the digits therefore keeps the text as written.
            if (position.getErrorIndex() < 0 && position.getIndex() == source.length()) {
                icu::UnicodeString written;
                formatter.format(parsed, written);
                shown = U16String(written.getBuffer(), static_cast<size_t>(written.length()));
            }
            const std::vector<std::string> runs = laidOut(std::string("## ") + date + "\n9:41 Ann: a");
            ASSERT_FALSE(runs.empty());
            // Uppercasing comes last and covers both outcomes, the formatted date and the text
            // left as it was.
            EXPECT_EQ(runs.front(), "day:\"\n" + toUtf8(uppercased(U16View(shown))) + "\"");
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(savedLocale, status);
    icu::TimeZone::setDefault(*savedZone);
}

// The name "Them" in the transcript gives way to the name passed in, while the role stays
// speakerThem.
TEST(ReadingLayout, ThemTakesTheGivenName)
{
    EXPECT_EQ(laidOut("9:41 Them: hi", u"Ann"),
              (std::vector<std::string>{"speakerThem:\"\nAnn\"", "time:\"\n9:41\t\"", "body:[hi]"}));
}

TEST(ReadingLayout, FindsTrailingReactionsAndMediaTags)
{
    using ReadingLayout::InlineRole;
    struct Case {
        std::u16string body;
        std::vector<ReadingLayout::Inline> expected;
    };
    // Reactions count only at the end of a body: in the third row the word after the bracket makes
    // it plain text. Media tags are found anywhere, here at 0 for 7 units and at 12 for 17.
    const Case cases[] = {
        {u"ok [Ann: \u2764] [Bo: \U0001F44D]", {{{2, 22 - 2 + 1}, InlineRole::reaction}}},
        {u"[photo] and [shared location]", {{{0, 7}, InlineRole::media}, {{12, 17}, InlineRole::media}}},
        {u"ok [Ann: \u2764] more", {}},
    };
    for (const Case& c : cases) {
        std::vector<ReadingLayout::Inline> got = ReadingLayout::inlines(c.body);
        // Two reactions in a row form one range. It starts at 2, so the space before the first
        // bracket belongs to it, and it runs to the end of the body at 20, where the thumbs-up
        // takes two units.
        if (!c.expected.empty() && c.expected[0].role == InlineRole::reaction) {
            ASSERT_EQ(got.size(), 1U);
            EXPECT_EQ(got[0].range.location, 2);
            EXPECT_EQ(got[0].range.end(), static_cast<int64_t>(c.body.size()));
            continue;
        }
        EXPECT_EQ(got, c.expected) << toUtf8(c.body);
    }
}

TEST(ReadingLayout, ChunksOnlyAtDayLinesPastTheThreshold)
{
    const int64_t threshold = ReadingLayout::chunkThreshold;
    // An empty transcript still gives one empty range, not an empty list.
    EXPECT_EQ(ReadingLayout::dayRanges(u"", 0), (std::vector<UnitRange>{{0, 0}}));
    U16String text(static_cast<size_t>(threshold), u'a');
    EXPECT_EQ(ReadingLayout::dayRanges(text, threshold), (std::vector<UnitRange>{{0, threshold}}));
    text += u"\n## 2024-01-02\n";
    text += U16String(static_cast<size_t>(threshold), u'b');
    text += u"\n## 2024-01-03\nc";
    const auto length = static_cast<int64_t>(text.size());
    // The day line starts after the line feed that follows the first block, hence the 1. The
    // second chunk is then the 14 units of its day line, the block of b and a line feed: threshold
    // + 15.
    const int64_t second = threshold + 1;
    const int64_t third = static_cast<int64_t>(text.rfind(u"## "));
    EXPECT_EQ(ReadingLayout::dayRanges(text, length),
              (std::vector<UnitRange>{{0, second}, {second, third - second}, {third, length - third}}));
    // A day line that starts before the limit but is cut by it is still found.
    EXPECT_EQ(ReadingLayout::dayRanges(text, second + 3), (std::vector<UnitRange>{{0, second}, {second, 3}}));
    // With three units the cut still holds "## ", which is enough to be a day line. With two only
    // "##" is left, so there is no cut.
    EXPECT_EQ(ReadingLayout::dayRanges(text, second + 2), (std::vector<UnitRange>{{0, second + 2}}));
}

TEST(ReadingLayout, PromptStartsTwoUnitsAfterTheTranscript)
{
    const U16String text = u"9:41 Me: hi\n\nSummarise";
    // "9:41 Me: hi" is 11 units, so the prompt starts at 13, after the two line feeds.
    const int64_t transcriptEnd = 11;
    EXPECT_EQ(described(text, ReadingLayout::prompt(text, transcriptEnd)),
              (std::vector<std::string>{"promptLabel:\"\nPROMPT\"", "body:\"\n\"", "prompt:[Summarise]"}));
    const auto length = static_cast<int64_t>(text.size());
    // Adding two to these ends gives a start past the end of the text, which must give no runs,
    // not even the label.
    for (const int64_t at : {length - 1, length, length + 1})
        EXPECT_TRUE(ReadingLayout::prompt(text, at).empty()) << at;
    // Here the prompt starts at the last unit, and a single unit is enough for label, line feed
    // and prompt.
    EXPECT_EQ(ReadingLayout::prompt(text, length - 3).size(), 3U);
}

TEST(ReadingLayout, StopEndsTheWalkAtEvery256thLine)
{
    U16String text;
    for (int i = 0; i < 600; ++i)
        text += u"9:41 Ann: x\n";
    int asked = 0;
    const std::vector<ReadingLayout::Run> runs =
        ReadingLayout::lines(text, {0, static_cast<int64_t>(text.size())}, std::nullopt, [&] { return ++asked == 2; });
    EXPECT_EQ(asked, 2);
    // 511 lines: one speaker run and a time and a body each.
    EXPECT_EQ(runs.size(), 1U + 2U * 511U);
}

}  // namespace
}  // namespace ostrel
