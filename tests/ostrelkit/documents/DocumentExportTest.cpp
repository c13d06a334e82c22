// The document and the table rows made from records: redaction, day sections in the given
// zone, the title block's range and count, and the reaction text.

#include "ostrelkit/documents/DocumentExport.h"
#include "ostrelkit/documents/TabularExport.h"
#include "support/TranscriptTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

using namespace ostrel;
using test::record;
using test::zone;

namespace {

// Builds records at fixed UTC instants and passes the same ones, with the same redactions and
// zone, to DocumentExport::build and TabularExport::rows. The document groups messages into day
// sections under a title block, while the table stays a flat list, so the tests compare both to
// show that they keep the same messages and text. The zone handed in decides on which day and at
// what time a record appears.
double at(int year, int month, int day, int hour, int minute)
{
    // Zeroes the fields that are not set below, so the seconds are 0.
    std::tm t{};
    // The tm structure counts years from 1900 and months from 0, so March 2024 is stored as 124
    // and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // timegm reads the fields as UTC, so the result doesn't depend on the time zone of the machine
    // running the tests; mktime would use the local one.
    return static_cast<double>(timegm(&t));
}

// Flattens the sections to texts such as "Tuesday, March 5, 2024 (1)", so one comparison covers
// their order, their headers and how many messages each holds.
std::vector<std::string> headers(const DocumentExport& document)
{
    std::vector<std::string> result;
    for (const auto& section : document.sections)
        result.push_back(section.header + " (" + std::to_string(section.messages.size()) + ")");
    return result;
}

TEST(DocumentExport, SectionsRangeAndCountFollowTheKeptRecordsInOrder)
{
    struct Case {
        const char* what;
        std::vector<MessageRecord> records;
        const char* zone;
        std::vector<std::string> headers;
        std::optional<std::string> range;
        int64_t count;
    };
    // 23:59 on Tuesday 5 March and 00:00 on Wednesday 6 March in New York: 04:59 and 05:00 UTC on the 6th.
    const std::vector<MessageRecord> midnight{record("a", at(2024, 3, 6, 4, 59), "Me", "late"),
                                              record("b", at(2024, 3, 6, 5, 0), "Them", "early")};
    // The third record goes back to the day of the first, so the input is not in time order.
    const std::vector<MessageRecord> backAndForth{record("a", at(2024, 3, 5, 12, 0), "Me", "one"),
                                                  record("b", at(2024, 3, 7, 12, 0), "Me", "two"),
                                                  record("c", at(2024, 3, 5, 13, 0), "Me", "three")};
    // A section begins whenever the day differs from that of the record before, so a returning day
    // gets a second section rather than joining its first. The range likewise takes the first and
    // last records as they come, not the earliest and latest: 5, 7 and 5 March give 5 to 5 March.
    const std::vector<Case> cases{
        {"no records", {}, "UTC", {}, std::nullopt, 0},
        {"a day on each side of midnight", midnight, "America/New_York",
         {"Tuesday, March 5, 2024 (1)", "Wednesday, March 6, 2024 (1)"}, "2024-03-05 \u2013 2024-03-06", 2},
        {"the same instants in another zone", midnight, "UTC", {"Wednesday, March 6, 2024 (2)"},
         "2024-03-06 \u2013 2024-03-06", 2},
        {"a day that comes back", backAndForth, "UTC",
         {"Tuesday, March 5, 2024 (1)", "Thursday, March 7, 2024 (1)", "Tuesday, March 5, 2024 (1)"},
         "2024-03-05 \u2013 2024-03-05", 3},
    };
    for (const Case& c : cases) {
        const DocumentExport document = DocumentExport::build(c.records, RedactionSet(), "Dana", *zone(c.zone));
        EXPECT_EQ(document.titleBlock.title, "Dana") << c.what;
        EXPECT_EQ(headers(document), c.headers) << c.what;
        EXPECT_EQ(document.titleBlock.dateRange, c.range) << c.what;
        EXPECT_EQ(document.titleBlock.messageCount, c.count) << c.what;
        // The table has no sections, so with nothing redacted it holds one row for each record.
        EXPECT_EQ(TabularExport::rows(c.records, RedactionSet(), *zone(c.zone)).size(), c.records.size()) << c.what;
    }
}

TEST(DocumentExport, RedactionHidesPartsAndDropsWholeMessagesFromBothShapes)
{
    std::vector<MessageRecord> records{record("a", at(2024, 3, 5, 9, 7), "Them", "code 4821 ok"),
                                       record("b", at(2024, 3, 5, 9, 8), "Me", "secret"),
                                       record("c", at(2024, 3, 6, 10, 0), "Them", "bye")};
    RedactionSet redactions;
    // The range counts from 0 and leaves out its end: in "code 4821 ok" positions 5 to 8 are the
    // four digits, and the space at 9 stays.
    redactions.add({"a", IntRange{5, 9}});
    // Without a range the redaction covers the whole message, which is then dropped instead of
    // being shown as a marker.
    redactions.add({"b", std::nullopt});

    const DocumentExport document = DocumentExport::build(records, redactions, "T", *zone("UTC"));
    ASSERT_EQ(document.sections.size(), 2u);
    // Record "b" falls on the same day but is gone, so the section holds one message. The marker
    // replaces the four digits as a unit, not digit by digit.
    EXPECT_EQ(document.sections[0].messages,
              (std::vector<DocumentExport::Message>{{"Them", "09:07", "code [redacted] ok", ""}}));
    EXPECT_EQ(document.titleBlock.messageCount, 2);

    const auto rows = TabularExport::rows(records, redactions, *zone("UTC"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (TabularExport::Row{"2024-03-05", "09:07", "Them", "code [redacted] ok", "", false}));
    EXPECT_EQ(rows[1].message, "bye");

    RedactionSet everything;
    for (const char* guid : {"a", "b", "c"})
        everything.add({guid, std::nullopt});
    // With no message kept, the day sections and the date range disappear as well and the count is
    // 0, while the title stays.
    const DocumentExport empty = DocumentExport::build(records, everything, "T", *zone("UTC"));
    EXPECT_EQ(empty, (DocumentExport{{"T", std::nullopt, 0}, {}}));
    EXPECT_TRUE(TabularExport::rows(records, everything, *zone("UTC")).empty());
}

TEST(DocumentExport, ReactionsAndAttachmentsReachBothShapes)
{
    MessageRecord reacted = record("a", at(2024, 3, 5, 23, 59), "Them", "dinner?");
    reacted.reactions = {{"Me", "\U0001F44D"}, {"Them", "\u2764\uFE0F"}};
    MessageRecord photo = record("b", at(2024, 3, 5, 23, 59), "Me", "");
    // This record has no text, yet it must be kept: an empty message is not treated like a
    // redacted one.
    photo.hadAttachment = true;
    const std::vector<MessageRecord> records{reacted, photo};

    const auto rows = TabularExport::rows(records, RedactionSet(), *zone("UTC"));
    ASSERT_EQ(rows.size(), 2u);
    // Reactions keep their order, each in its own brackets, with one space between them.
    EXPECT_EQ(rows[0].reactions, "[Me: \U0001F44D] [Them: \u2764\uFE0F]");
    EXPECT_EQ(rows[1], (TabularExport::Row{"2024-03-05", "23:59", "Me", "", "", true}));

    const DocumentExport document = DocumentExport::build(records, RedactionSet(), "T", *zone("UTC"));
    ASSERT_EQ(document.sections.size(), 1u);
    EXPECT_EQ(document.sections[0].messages[0].reactions, "[Me: \U0001F44D] [Them: \u2764\uFE0F]");
    EXPECT_EQ(document.sections[0].messages[1], (DocumentExport::Message{"Me", "23:59", "", ""}));
    // Both exports must write reactions alike, so the two functions are compared directly on the
    // same input.
    EXPECT_EQ(TabularExport::reactionsCell(reacted.reactions), DocumentExport::reactionsInline(reacted.reactions));
}

}  // namespace
