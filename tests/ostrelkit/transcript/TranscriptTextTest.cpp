/*
 * Pins the text that compactText writes for small hand-made conversations, with the spans and
 * marks that place bodies, redactions and flagged items in it. The tests build records,
 * redactions, events and detected items in memory, pass them as one TextArguments, and compare the
 * whole text or fragments of it as UTF-8. Times are epoch seconds, so the fixture's New York zone
 * decides day headings and clock times unless a test passes its own zone. Positions count UTF-16
 * units, both in the bodies and in the written text.
 */
#include "ostrelkit/transcript/Transcript.h"

#include "support/TranscriptTestSupport.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::Transcript;
using ostrel::test::record;

namespace {

// New York times of March 2024 (EST until the 10th at 02:00, EDT after).
constexpr double mar9_0705 = 1'709'985'900;
constexpr double mar9_0706 = 1'709'985'960;
constexpr double mar10_1000 = 1'710'079'200;
constexpr double mar10_1005 = 1'710'079'500;
// In UTC this is already 01:40 on the 11th, so its place under the 2024-03-10 heading shows that
// days are cut in local time.
constexpr double mar10_2140 = 1'710'121'200;

class TranscriptText : public test::DefaultZone {
protected:
    void SetUp() override
    {
        DefaultZone::SetUp();
        // Must follow the base SetUp. The expected headings, clock times and zone name rest on it,
        // since calls outside LargeCountsAndExplicitZone leave timeZone unset.
        useZone("America/New_York");
    }

    static std::string text(const TextArguments& arguments) { return toUtf8(compactText(arguments).text()); }
};

std::vector<MessageRecord> alexRecords()
{
    std::vector<MessageRecord> records{
        record("m1", mar9_0705, "Them", "Morning! [photo]"),
        record("m2", mar9_0706, "Me", "The code is 4512"),
        record("m3", mar10_1000, "Them", "secret one"),
        record("m4", mar10_1005, "Me", "secret two"),
        record("m5", mar10_2140, "Them", "First line\nsecond line"),
    };
    records[0].hadAttachment = true;
    records[0].reactions = {{"Me", "👍"}};
    return records;
}

RedactionSet alexRedactions()
{
    // Ranges are half-open: in "The code is 4512" the digits take units 12 to 15, so {12, 16}
    // replaces just them. m3 has no range, which removes the whole message, and m4's range covers
    // all ten units of "secret two", so the two neighbours merge into one "[2 messages removed]"
    // line without a time.
    RedactionSet redactions;
    redactions.add({"m2", IntRange{12, 16}});
    redactions.add({"m3", std::nullopt});
    redactions.add({"m4", IntRange{0, 10}});  // the whole body: the whole message
    return redactions;
}

}  // namespace

TEST_F(TranscriptText, OneToOne)
{
    const auto records = alexRecords();
    const RedactionSet redactions = alexRedactions();
    const RenderResult result = compactText({.records = records, .number = "Alex", .redactions = &redactions});
    // The header still counts five messages although two are removed. The line break in m5 comes
    // out as a second line indented by eight spaces.
    EXPECT_EQ(toUtf8(result.text()),
              "# Messages transcript with Alex\n"
              "# 2024-03-09 \u2192 2024-03-10 \u00B7 5 messages \u00B7 1 reactions \u00B7 1 with attachments\n"
              "# Speakers: Me = the account owner, Them = Alex\n"
              "# Reactions shown as [Them: \u2764\uFE0F] after the message they target.\n"
              "# Attachments shown as typed placeholders: [photo].\n"
              "# Times are local (America/New_York), 24h. Section headers are calendar days.\n"
              "\n"
              "\n"
              "## 2024-03-09 (Sat)\n"
              "07:05 Them: Morning! [photo]  [Me: 👍]\n"
              "07:06 Me: The code is [redacted]\n"
              "\n"
              "## 2024-03-10 (Sun)\n"
              "[2 messages removed]\n"
              "21:40 Them: First line\n"
              "        second line\n");
    // One mark is for the cut in m2 and one for the run of m3 and m4, which carries the redaction
    // of the run's first message. Spans remain for m1, m2 and m5, whose bodies are still written.
    ASSERT_EQ(result.redactedMarks().size(), 2u);
    EXPECT_EQ(result.redactedMarks()[1].redaction, (Redaction{"m3", std::nullopt}));
    EXPECT_EQ(result.spans().size(), 3u);

    // Events are never shown one-to-one.
    const std::vector<SystemEvent> events{{Date{mar9_0705}, "Ann named the conversation"}};
    EXPECT_EQ(text({.records = records, .number = "Alex", .redactions = &redactions, .systemEvents = events}),
              toUtf8(result.text()));
}

TEST_F(TranscriptText, NoteToSelfAnonymizedAndEmpty)
{
    const std::vector<MessageRecord> notes{record("n1", mar9_0705, "Me", "milk")};
    // With noteToSelf the header has no Them, and the reaction example falls back to Me. Zero
    // counts stay in the header as long as nothing is trimmed.
    EXPECT_EQ(text({.records = notes, .noteToSelf = true}),
              "# Messages transcript: notes to self\n"
              "# 2024-03-09 \u2192 2024-03-09 \u00B7 1 messages \u00B7 0 reactions \u00B7 0 with attachments\n"
              "# Speakers: Me = the account owner\n"
              "# Reactions shown as [Me: \u2764\uFE0F] after the message they target.\n"
              "# Times are local (America/New_York), 24h. Section headers are calendar days.\n"
              "\n\n## 2024-03-09 (Sat)\n"
              "07:05 Me: milk\n");

    // Anonymized: "Me" is P1 although Them spoke first; names in bodies go too; a known
    // name of nobody in the records still takes a number.
    std::vector<MessageRecord> records{record("a", mar9_0705, "Them", "Hi, it's Dana Smith. Tell Dana hi"),
                                       record("b", mar9_0706, "Me", "Hi Dana")};
    records[0].reactions = {{"Me", "😂"}};
    const KnownNames known{{"Them", {"Dana Smith"}}, {"Zed", {"Zed Ray"}}};
    // The lone "Dana" is replaced as well as the full "Dana Smith", so a known name also matches
    // by a part of it. The phone number and the zone name stay out of the header in this mode, and
    // the author of a reaction is renamed like a speaker.
    EXPECT_EQ(text({.records = records, .number = "+15551234567", .anonymize = true, .knownNames = &known}),
              "# Messages transcript\n"
              "# 2024-03-09 \u2192 2024-03-09 \u00B7 2 messages \u00B7 1 reactions \u00B7 0 with attachments\n"
              "# Speakers: Person 1 (P1), Person 2 (P2), Person 3 (P3) \u2014 names anonymized.\n"
              "# Reactions shown as [PN: \u2764\uFE0F] after the message they target.\n"
              "# Times are local, 24h. Section headers are calendar days.\n"
              "\n\n## 2024-03-09 (Sat)\n"
              "07:05 P2: Hi, it's P2. Tell P2 hi  [P1: 😂]\n"
              "07:06 P1: Hi P2\n");

    // Without records there is no date line and no day section, but the account owner still takes
    // Person 1. The text ends after one blank line, where a transcript with messages has two
    // before its first heading.
    EXPECT_EQ(text({.anonymize = true}),
              "# Messages transcript\n"
              "# Speakers: Person 1 (P1) \u2014 names anonymized.\n"
              "# Reactions shown as [PN: \u2764\uFE0F] after the message they target.\n"
              "# Times are local, 24h. Section headers are calendar days.\n\n");
}

TEST_F(TranscriptText, GroupWithEventsAndFormerMembers)
{
    std::vector<MessageRecord> records{
        record("g1", mar9_0705, "Ann", "Who's in?"),
        record("g2", mar9_0706, "Me", "Me"),
        record("g3", mar10_1000, "Bo", "gone"),
        record("g4", mar10_1005, "Ann", "ok"),
    };
    RedactionSet redactions;
    redactions.add({"g3", std::nullopt});
    // The list is out of time order and the output must be sorted. The earliest event, a day
    // before mar9_0705, opens a heading for March 8 although no message falls there, while the
    // header's date range follows the messages and starts on March 9. The naming event has the
    // same time as g1 and is written before it.
    const std::vector<SystemEvent> events{
        {Date{mar10_2140}, "Bo left the conversation."},
        {Date{mar9_0705}, "Ann named the conversation \u201CClimb\u201D."},
        {Date{mar10_1000 + 60}, "Ann added Cy."},
        {Date{mar9_0705 - 86'400}, "Ann added Bo."},
    };
    const GroupRenderInfo group{"Climb", {"Ann", "Cy"}, {"Bo"}};
    EXPECT_EQ(text({.records = records, .redactions = &redactions, .group = group, .systemEvents = events}),
              "# Messages group transcript: \"Climb\"\n"
              "# 2024-03-09 \u2192 2024-03-10 \u00B7 4 messages \u00B7 0 reactions \u00B7 0 with attachments\n"
              "# Participants: Me = the account owner \u00B7 Ann \u00B7 Cy \u00B7 Bo (left)\n"
              "# Reactions shown as [Ann: \u2764\uFE0F] after the message they target.\n"
              "# Times are local (America/New_York), 24h. Section headers are calendar days.\n"
              "\n"
              "\n"
              "## 2024-03-08 (Fri)\n"
              "07:05 \u2014 Ann added Bo.\n"
              "\n"
              "## 2024-03-09 (Sat)\n"
              "07:05 \u2014 Ann named the conversation \u201CClimb\u201D.\n"
              "07:05 Ann: Who's in?\n"
              "07:06 Me: Me\n"
              "\n"
              "## 2024-03-10 (Sun)\n"
              "[redacted message]\n"
              "10:01 \u2014 Ann added Cy.\n"
              "10:05 Ann: ok\n"
              "21:40 \u2014 Bo left the conversation.\n");

    // Anonymized: no events, no group title; without participants the example is "a member".
    const std::string anonymized =
        text({.records = records, .anonymize = true, .group = group, .systemEvents = events});
    EXPECT_TRUE(test::lacksText(anonymized, "\u2014 Ann"));
    // These 22 characters are the whole first line with its line break, so "# Messages group
    // transcript" would fail here.
    EXPECT_EQ(anonymized.substr(0, 22), "# Messages transcript\n");
    // Events are written under their days even when the group has no messages.
    const std::string empty = text({.group = GroupRenderInfo{"Quiet", {}, {}}, .systemEvents = events});
    EXPECT_TRUE(test::hasText(empty, "# Reactions shown as [a member: \u2764\uFE0F]"));
    EXPECT_TRUE(test::hasText(empty, "21:40 \u2014 Bo left the conversation.\n"));
}

TEST_F(TranscriptText, RepeatedHourCarriesTheZoneAbbreviation)
{
    // 2024-11-03: 01:00 to 02:00 happens twice in New York.
    const std::vector<MessageRecord> records{
        record("a", 1'730'609'400, "Them", "before"),        // 00:50 EDT
        record("b", 1'730'611'800, "Me", "first pass"),      // 01:30 EDT
        record("c", 1'730'615'400, "Them", "second pass"),   // 01:30 EST
        record("d", 1'730'692'800, "Me", "night"),           // 23:00 EST
    };
    // b and c are 3,600 seconds apart yet both read 01:30 on the clock, so the abbreviation is
    // what tells them apart. 00:50 and 23:00 happen once that day and stay plain.
    const std::string written = text({.records = records, .number = "Alex"});
    EXPECT_TRUE(test::hasText(written,
                              "## 2024-11-03 (Sun)\n"
                              "00:50 Them: before\n"
                              "01:30 EDT Me: first pass\n"
                              "01:30 EST Them: second pass\n"
                              "23:00 Me: night\n"));
}

TEST_F(TranscriptText, TrimOptions)
{
    std::vector<MessageRecord> records{
        record("a", mar9_0705, "Them", "[photo]"),
        record("b", mar9_0706, "Me", "Look [photo]  here"),
        record("c", mar10_1000, "Them", "[photo] no attachment flag"),
    };
    records[0].hadAttachment = true;
    records[1].hadAttachment = true;
    records[1].reactions = {{"Them", "👍"}};
    const TrimOptions both{true, true};
    // The body of a is nothing but a placeholder, so stripping empties it and the message goes,
    // taking the count from 3 to 2. In b the spaces around the placeholder shrink to one. c has no
    // hadAttachment, so its "[photo]" counts as typed text and stays. The reaction and attachment
    // counts leave the header together with their explanatory lines.
    EXPECT_EQ(text({.records = records, .number = "Alex", .trim = both}),
              "# Messages transcript with Alex\n"
              "# 2024-03-09 \u2192 2024-03-10 \u00B7 2 messages\n"
              "# Speakers: Me = the account owner, Them = Alex\n"
              "# Times are local (America/New_York), 24h. Section headers are calendar days.\n"
              "\n\n## 2024-03-09 (Sat)\n"
              "07:06 Me: Look here\n"
              "\n## 2024-03-10 (Sun)\n"
              "10:00 Them: [photo] no attachment flag\n");
}

// Every body is written as its text in UTF-16, whatever it holds (ASCII, accents, pairs,
// broken UTF-8, a placeholder strip) and whatever came before it, and an item flagged up to
// its last unit is marked while one a unit past it is not.
TEST_F(TranscriptText, BodiesAreWrittenAsTheirTextInUtf16)
{
    // toUtf16 is the yardstick for each body, so for broken bytes the test demands agreement with
    // it and does not spell out the resulting units. The order matters too: short and ASCII bodies
    // come after longer or broken ones, where anything kept from an earlier body would show.
    const std::string bodies[] = {
        "plain ascii",
        "caf\xC3\xA9 \xE2\x86\x92 ok",
        "pair \xF0\x9F\x98\x80 and \xF0\x9F\x91\x8D",
        "broken \xC3 lead, \xE2\x82 cut, \xFF byte, \xED\xA0\x80 surrogate",
        "x",
        "Look [photo] \xF0\x9F\x98\x80 here",
        "\xF0\x9F\x98\x80",
        "ends broken \xF0\x9F\x98",
        "back to ascii after a long one",
    };
    std::vector<MessageRecord> records;
    std::vector<DetectedSecret> detected;
    for (size_t i = 0; i < std::size(bodies); ++i) {
        const std::string guid = "g" + std::to_string(i);
        // Messages a minute apart keep the output in the order of bodies, so index i means the
        // same message in the spans and marks below.
        records.push_back(record(guid, mar9_0705 + static_cast<double>(i) * 60.0, i % 2 ? "Me" : "Them", bodies[i]));
        records.back().hadAttachment = i == 5;
        const auto units = static_cast<int64_t>(toUtf16(bodies[i]).size());
        // For "x" units is 1, so {0, 1} is kept and {1, 2} dropped. For the emoji alone units is
        // 2, and the kept item covers the second half of the pair.
        detected.push_back({guid, {units - 1, units}, SecretCategory::password});
        detected.push_back({guid, {units, units + 1}, SecretCategory::password});  // past the body: dropped
    }
    for (const bool strip : {false, true}) {
        SCOPED_TRACE(strip);
        const RenderResult result = compactText(
            {.records = records, .trim = {.dropAttachmentPlaceholders = strip}, .detected = detected});
        // Asserted, not expected, because the loop indexes both lists by body. One mark for each
        // body also shows that the items past the end are gone.
        ASSERT_EQ(result.spans().size(), std::size(bodies));
        ASSERT_EQ(result.highlightMarks().size(), std::size(bodies));
        for (size_t i = 0; i < std::size(bodies); ++i) {
            SCOPED_TRACE(i);
            const RenderSpan& span = result.spans()[i];
            const U16String written = result.text().substr(static_cast<size_t>(span.outputBody.location),
                                                           static_cast<size_t>(span.outputBody.length));
            const U16String expected = strip && i == 5 ? toUtf16("Look \xF0\x9F\x98\x80 here") : toUtf16(bodies[i]);
            EXPECT_EQ(toUtf8(written), toUtf8(expected));
            EXPECT_EQ(written.size(), expected.size());
            // When body 5 is stripped it shrinks from 20 units to 12, so its item at {19, 20} must
            // move with the text. Adding the body's start to the original range would put the mark
            // too far on.
            EXPECT_EQ(result.highlightMarks()[i].outputRange.end(), span.outputBody.end());
        }
    }
}

TEST_F(TranscriptText, RunsOfRemovedMessagesLinesAndMarks)
{
    std::vector<MessageRecord> records;
    RedactionSet redactions;
    for (int i = 0; i < 3; ++i) {
        const std::string guid = "r" + std::to_string(i);
        records.push_back(record(guid, mar9_0705 + i * 60.0, "Me", "x"));
        redactions.add({guid, std::nullopt});
    }
    records.push_back(record("s", mar10_1000, "Them", "gone"));
    // "gone" has four units, so an end of 9 lies outside it. A range that does not fit hides more,
    // not less.
    redactions.add({"s", IntRange{2, 9}});  // no longer fits: the whole message
    // Redactions name messages by guid, so nothing in the set can match this record.
    records.push_back(record(std::nullopt, mar10_1005, "Them", "no guid, never hidden"));
    records.push_back(record("t", mar10_2140, "Me", "a\nb\ncode 9876 and 1234"));
    // Each line break counts as one unit, which puts "9876" at {9, 13} and "1234" at {18, 22}. The
    // output adds eight spaces after each break, and the marks have to allow for them.
    redactions.add({"t", IntRange{9, 13}});
    std::vector<MessageRecord> more = records;
    more.push_back(record("u", mar10_2140 + 60, "Me", "Card 4111 1111"));
    const std::vector<DetectedSecret> detected{
        {"t", {10, 12}, SecretCategory::password},    // inside the redaction: hidden
        {"t", {11, 22}, SecretCategory::ssn},          // overlaps it: marked from the token on
        {"u", {5, 14}, SecretCategory::creditCard},
        {"u", {5, 30}, SecretCategory::creditCard},    // outside the body: dropped
    };
    const RenderResult result = compactText({.records = more, .redactions = &redactions, .detected = detected});
    const std::string written = toUtf8(result.text());
    EXPECT_TRUE(test::hasText(written,
                              "## 2024-03-09 (Sat)\n[3 messages removed]\n\n## 2024-03-10 (Sun)\n[redacted message]\n"
                              "10:05 Them: no guid, never hidden\n"
                              "21:40 Me: a\n        b\n        code [redacted] and 1234\n"
                              "21:41 Me: Card 4111 1111\n"));
    // In output order: the run of three under its first guid, then s, then t.
    ASSERT_EQ(result.redactedMarks().size(), 3u);
    EXPECT_EQ(result.redactedMarks()[0].redaction, (Redaction{"r0", std::nullopt}));
    const U16String& out = result.text();
    const auto tokenAt = static_cast<int64_t>(out.find(u"[redacted] and"));
    EXPECT_EQ(result.redactedMarks()[2], (RedactedMark{{tokenAt, 10}, Redaction{"t", IntRange{9, 13}}}));
    ASSERT_EQ(result.highlightMarks().size(), 2u);
    // The item {11, 22} starts inside the redaction {9, 13}, so its start moves back to the token:
    // ten units of "[redacted]" and nine of " and 1234" make 19.
    EXPECT_EQ(result.highlightMarks()[0],
              (HighlightMark{{tokenAt, 19}, SecretCategory::ssn}));  // "[redacted] and 1234"
    EXPECT_EQ(result.highlightMarks()[1],
              (HighlightMark{{static_cast<int64_t>(out.find(u"4111")), 9}, SecretCategory::creditCard}));
    EXPECT_EQ(result.spans().size(), 2u);  // the message without a guid has none

    // Over two days the same run gives a note in each day.
    std::vector<MessageRecord> split{record("r0", mar9_0705, "Me", "x"), record("r1", mar10_1000, "Me", "x")};
    RedactionSet both;
    both.add({"r0", std::nullopt});
    both.add({"r1", std::nullopt});
    // The day heading breaks the run, so there are two single notes and no "[2 messages removed]".
    EXPECT_TRUE(test::hasText(text({.records = split, .redactions = &both}),
                              "## 2024-03-09 (Sat)\n[redacted message]\n\n## 2024-03-10 (Sun)\n[redacted message]\n"));
}

TEST_F(TranscriptText, LargeCountsAndExplicitZone)
{
    std::vector<MessageRecord> records;
    for (int i = 0; i < 1234; ++i)
        records.push_back(record("m" + std::to_string(i), mar9_0705 + i, "Me", "x"));
    const auto utc = test::zone("UTC");
    // utc owns the zone and is passed as a bare pointer, so it must outlive the call. It overrides
    // the New York default, which turns 07:05 into 12:05.
    const std::string written = text({.records = records, .number = "A", .timeZone = utc.get()});
    EXPECT_TRUE(test::hasText(written, "\u00B7 1,234 messages \u00B7"));
    EXPECT_TRUE(test::hasText(written, "# Times are local (UTC)"));
    EXPECT_TRUE(test::hasText(written, "12:05 Me: x\n"));
}
