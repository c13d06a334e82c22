/*
 * Renders a short history built in memory and checks the text, the JSON lines and the data
 * returned beside them. Most tests wrap records and a scope in a request, set the optional parts
 * they need, such as skipped rows, events, redactions or a cache, and often change one part and
 * render again. The request refers to its records, redactions and cache instead of owning them, so
 * those must outlive the renders. Smaller tests call single steps directly: selecting records by
 * date, comparing scopes, and folding redactions together.
 */
#include "support/TranscriptTestSupport.h"
#include "support/TextChecks.h"

#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/transcript/ExportCache.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::record;

class ExportRender : public test::DefaultZone {
protected:
    void SetUp() override
    {
        DefaultZone::SetUp();
        useZone("UTC");
    }
};

const Export::Formats bothFormats{Export::Format::txt, Export::Format::jsonl};

// 2024-03-01 00:00:00 UTC and the following days.
constexpr double day0 = 1709251200;
// In seconds. The records lie exactly one day apart, so a range can start and end right on a
// record.
constexpr double day = 86400;

// Each message after the first carries a different kind of content to find: a phone number and an
// e-mail address, a password, a verification code and a full name. The tests refer to them by guid
// and position, so changing a text or the order affects several of them.
std::vector<MessageRecord> history()
{
    std::vector<MessageRecord> records{
        record("g1", day0, "Me", "hello there"),
        record("g2", day0 + day, "Them", "call me on 415-555-0134 or dana@example.com"),
        record("g3", day0 + 2 * day, "Me", "my password: Tr0ub4dor&3x"),
        record("g4", day0 + 3 * day, "Them", "Your verification code is 48213"),
        record("g5", day0 + 4 * day, "Them", "see you, Dana Smith here"),
    };
    records[1].isTarget = records[3].isTarget = records[4].isTarget = true;
    return records;
}

// Stores a view of the records, so the caller's list must stay alive and unmoved while the request
// is in use; a temporary list will not do.
Export::RecordRender request(std::span<const MessageRecord> records, Export::Scope scope)
{
    Export::RecordRender r;
    r.records = records;
    r.number = "+14155550134";
    r.formats = bothFormats;
    r.scope = std::move(scope);
    r.threads = 2;
    return r;
}

TEST_F(ExportRender, DateRangeBoundsAreInclusiveForRecordsSkippedRowsAndEvents)
{
    const auto records = history();
    const std::vector<SkippedMessage> skipped{{Date{day0 + day}, SkippedMessage::Reason::emptyBody},
                                              {std::nullopt, SkippedMessage::Reason::invalidDate},
                                              {Date{day0 + 4 * day}, SkippedMessage::Reason::echo}};
    // The second event comes one second after the upper bound, the nearest miss that whole seconds
    // allow.
    const std::vector<Transcript::SystemEvent> events{{Date{day0 + day}, "Dana named the conversation \u201cX\u201d."},
                                                      {Date{day0 + 3 * day + 1}, "later"}};
    Export::Scope scope;
    scope.dateRange = Export::DateRange{Date{day0 + day}, Date{day0 + 3 * day}};
    scope.showSystemEvents = true;
    auto r = request(records, scope);
    r.skipped = skipped;
    r.systemEvents = events;
    r.group = Transcript::GroupRenderInfo{"X", {"Dana"}, {}};
    const Export::Rendered rendered = Export::render(r);
    // Days 1 to 3 keep g2, g3 and g4, with g2 and g4 exactly on the bounds. Of the skipped rows
    // only the first stays: the undated one cannot be placed in a range, and the last is a day too
    // late.
    ASSERT_EQ(rendered.messageCount, 3);
    EXPECT_EQ(rendered.records().front().guid, "g2");
    EXPECT_EQ(rendered.records().back().guid, "g4");
    EXPECT_EQ(rendered.skipped, (std::vector<SkippedMessage>{skipped[0]}));
    EXPECT_TRUE(test::hasText(*rendered.txt, "Dana named the conversation"));
    EXPECT_TRUE(test::lacksText(*rendered.txt, "later"));

    // Without a range every skipped row counts, dated or not.
    r.scope.dateRange.reset();
    EXPECT_EQ(Export::render(r).skipped, skipped);
    // Events stay out unless asked for.
    r.scope.showSystemEvents = false;
    EXPECT_TRUE(test::lacksText(*Export::render(r).txt, "Dana named the conversation"));
}

TEST(ExportRecordsView, TheRecordsInRangeAreASliceWhenSideBySideElseTheFilteredCopy)
{
    const std::vector<MessageRecord> sorted = history();
    std::vector<MessageRecord> shuffled = sorted;
    // The order is now g3, g2, g1, g4, g5. A range over days 2 to 4 selects positions 0, 3 and 4,
    // which no single slice can cover.
    std::swap(shuffled[0], shuffled[2]);
    struct ViewCase {
        const char* name;
        const std::vector<MessageRecord>* records;
        std::optional<Export::DateRange> range;
        bool slice;
    };
    const ViewCase cases[] = {
        {"no range: the whole list", &sorted, std::nullopt, true},
        {"a range inside a list in date order", &sorted, Export::DateRange{Date{day0 + day}, Date{day0 + 3 * day}}, true},
        {"a range that holds nothing", &sorted, Export::DateRange{Date{day0 - 10}, Date{day0 - 1}}, true},
        {"records in range apart from each other", &shuffled, Export::DateRange{Date{day0 + 2 * day}, Date{day0 + 4 * day}},
         false},
    };
    for (const ViewCase& c : cases) {
        Export::Scope scope;
        scope.dateRange = c.range;
        // Holds the filtered copy when a slice will not do, so it has to live as long as the view.
        std::vector<MessageRecord> kept;
        const std::span<const MessageRecord> view = Export::unredactedRecordsView(*c.records, scope, kept);
        EXPECT_EQ(std::vector<MessageRecord>(view.begin(), view.end()), Export::unredactedRecords(*c.records, scope))
            << c.name;
        // An empty view may point anywhere, so its address is not compared and it counts as a
        // slice.
        const bool inList = view.empty() || (view.data() >= c.records->data() &&
                                             view.data() + view.size() <= c.records->data() + c.records->size());
        EXPECT_EQ(inList, c.slice) << c.name;
        EXPECT_EQ(kept.empty(), c.slice) << c.name;
    }
}

TEST_F(ExportRender, NothingInRangeAndNoFormats)
{
    const auto records = history();
    const std::vector<SkippedMessage> skipped{{Date{day0 - 5}, SkippedMessage::Reason::emptyBody}};
    Export::Scope scope;
    // The range ends before the first message but contains the skipped row, which is still
    // reported.
    scope.dateRange = Export::DateRange{Date{day0 - 10}, Date{day0 - 1}};
    scope.enabledScrubbers = ScrubberCategorySet::all();
    scope.enabledDetectors = SecretCategorySet::all();
    auto r = request(records, scope);
    r.skipped = skipped;
    r.detect = true;
    const auto empty = Export::render(r);
    // A format that was asked for gives an empty string when there is nothing to write; one that
    // was not asked for, as further down, gives no value at all.
    EXPECT_EQ(empty.txt, "");
    EXPECT_EQ(empty.jsonl, "");
    EXPECT_FALSE(empty.result);
    EXPECT_TRUE(empty.detected.empty());
    EXPECT_EQ(empty.messageCount, 0);
    EXPECT_EQ(empty.skipped, skipped);

    r.formats = {};
    r.scope.dateRange.reset();
    const auto bare = Export::render(r);
    EXPECT_FALSE(bare.txt);
    EXPECT_FALSE(bare.jsonl);
    EXPECT_FALSE(bare.result);
    EXPECT_EQ(bare.messageCount, 5);
    // Detection does not depend on a format being written.
    EXPECT_FALSE(bare.detected.empty());
}

TEST_F(ExportRender, RemovalsDetectionAndManualRedactionsMeetInTheWriters)
{
    const auto records = history();
    Export::Scope scope;
    scope.enabledScrubbers = ScrubberCategorySet::all();
    // Only passwords are flagged here. Flagging reports and highlights an item but does not remove
    // it, whereas the scrubbers replace what they find.
    scope.enabledDetectors = SecretCategorySet{SecretCategory::password};
    RedactionSet manual;
    manual.add({"g1", std::nullopt});
    auto r = request(records, scope);
    r.redactions = &manual;
    r.detect = true;
    const auto rendered = Export::render(r);
    const std::string& txt = *rendered.txt;

    // The phone number that names the conversation is hidden in the header as well.
    EXPECT_TRUE(test::hasText(txt, "# Messages transcript with [redacted]\n"));
    EXPECT_TRUE(test::lacksText(txt, "4155550134"));
    // The text keeps a placeholder line for a message redacted whole, while the JSON lines leave
    // it out.
    EXPECT_TRUE(test::hasText(txt, "[redacted message]"));
    EXPECT_TRUE(test::hasText(txt, "Them: call me on [redacted] or [redacted]"));
    EXPECT_TRUE(test::hasText(txt, "Them: Your verification code is [redacted]"));
    // The flagged password is reported against the unredacted body and marked in the text.
    ASSERT_EQ(rendered.detected.size(), 1u);
    EXPECT_EQ(rendered.detected[0].guid, "g3");
    EXPECT_EQ(rendered.result->highlightMarks().size(), 1u);
    // The records come back with bodies as read.
    EXPECT_EQ(rendered.records()[1].text, records[1].text);

    const std::string& lines = *rendered.jsonl;
    EXPECT_TRUE(test::lacksText(lines, "hello there"));  // wholly redacted: left out
    EXPECT_TRUE(test::hasText(lines, "\"m\": \"call me on [redacted] or [redacted]\""));

    // Detection off: nothing flagged, though the scrub still considers the flag categories.
    r.detect = false;
    EXPECT_TRUE(Export::render(r).detected.empty());
}

TEST_F(ExportRender, AnonymizedWithKnownNames)
{
    const auto records = history();
    Export::Scope scope;
    scope.anonymizeSpeakers = true;
    // The alias stands in for the speaker and for the known name in a body: "see you, Dana Smith
    // here" from "Them" becomes "P2: see you, P2 here". The header loses the number too.
    scope.knownNames = {{"Them", {"Dana Smith"}}};
    const auto rendered = Export::render(request(records, scope));
    const std::string& txt = *rendered.txt;
    EXPECT_TRUE(test::hasText(txt, "# Messages transcript\n"));
    EXPECT_TRUE(test::hasText(txt, "P2: see you, P2 here"));
    EXPECT_TRUE(test::lacksText(txt, "Dana"));
    EXPECT_TRUE(test::hasText(*rendered.jsonl, "\"s\": \"P1\""));
}

TEST_F(ExportRender, GroupLabelsAreScrubbed)
{
    std::vector<MessageRecord> records{record("a", day0, "+1 415 555 0134", "hi all"),
                                       record("b", day0 + 60, "Sam", "hey")};
    records[1].reactions = {{"+1 415 555 0134", "❤️"}};
    Export::Scope scope;
    scope.enabledScrubbers = {ScrubberCategory::phone};
    auto r = request(records, scope);
    // The same number appears as a speaker, a reactor, a participant and inside the title. All
    // four must turn into the same label, "Member 1", so that a reader can still tell who is who.
    r.group = Transcript::GroupRenderInfo{"Plans with +1 415 555 0134", {"+1 415 555 0134", "Sam"}, {}};
    const auto rendered = Export::render(r);
    const std::string& txt = *rendered.txt;
    EXPECT_TRUE(test::hasText(txt, "group transcript: \"Plans with Member 1\""));
    EXPECT_TRUE(test::hasText(txt, "# Participants: Me = the account owner \u00B7 Member 1 \u00B7 Sam"));
    EXPECT_TRUE(test::hasText(txt, "Member 1: hi all"));
    EXPECT_TRUE(test::hasText(txt, "[Member 1: ❤️]"));
    // Unlike bodies, which come back as read, the speaker in the returned records is already the
    // neutral label.
    EXPECT_EQ(rendered.records()[0].speaker, "Member 1");
}

TEST_F(ExportRender, CacheGivesTheSameResultAndKeepsRangesAcrossRenders)
{
    const auto records = history();
    Export::Scope scope;
    scope.enabledScrubbers = ScrubberCategorySet::all();
    scope.enabledDetectors = SecretCategorySet::all();
    ExportCache cache;
    auto r = request(records, scope);
    r.detect = true;
    // Rendered before the cache is attached, as the reference for the renders below.
    const auto plain = Export::render(r);
    r.cache = &cache;
    const auto first = Export::render(r);
    EXPECT_EQ(first.txt, plain.txt);
    EXPECT_EQ(first.detected, plain.detected);
    // One entry for each of the five records, including "hello there", in which there is nothing
    // to remove.
    EXPECT_EQ(cache.cachedRemovals(), records.size());

    RedactionSet manual;
    // Units 0 to 3 are the word "see"; the upper bound is exclusive. The redaction changes the
    // text but not what is detected, because detection works on the unredacted body.
    manual.add({"g5", IntRange{0, 3}});
    r.redactions = &manual;
    const auto second = Export::render(r);
    EXPECT_TRUE(test::hasText(*second.txt, "Them: [redacted] you, Dana Smith here"));
    EXPECT_EQ(second.detected, plain.detected);

    // A body that changed under the same guid is scanned again.
    auto changed = records;
    // The guid stays "g1", so an entry found by guid alone would give the removals of the old text
    // and let the new number through.
    changed[0].text = "new number 650-253-0000";
    r.records = changed;
    EXPECT_TRUE(test::hasText(*Export::render(r).txt, "Me: new number [redacted]"));
}

TEST(ExportScope, AllAndEquality)
{
    const Export::Scope& all = Export::Scope::all();
    EXPECT_FALSE(all.dateRange);
    // Here "all" means every record with nothing removed: detection is on for each category, but
    // no scrubber is enabled.
    EXPECT_TRUE(all.enabledScrubbers.isEmpty());
    EXPECT_EQ(all.enabledDetectors, SecretCategorySet::all());
    Export::Scope other = all;
    EXPECT_EQ(other, all);
    other.knownNames["Them"] = {"Dana"};
    EXPECT_NE(other, all);
}

TEST(ExportFolding, ManualRemovalsAndQuotedReactions)
{
    std::vector<MessageRecord> records{record("a", 1, "Them", "my code is 48213 ok"),
                                       record("b", 2, "Me", "Loved \u201cmy code is 48213 ok\u201d")};
    RedactionSet manual;
    // Units 0 to 2 are "my", and 11 to 16 below are the code "48213". Folding joins both sets and
    // then carries them into the quote in "b", whose quoted text starts at unit 7.
    manual.add({"a", IntRange{0, 2}});
    RedactionSet removals;
    removals.add({"a", IntRange{11, 16}});
    const RedactionSet folded = Export::folded(manual, removals, records);
    EXPECT_TRUE(folded.contains({"a", IntRange{0, 2}}));
    EXPECT_TRUE(folded.contains({"a", IntRange{11, 16}}));
    EXPECT_FALSE(folded.redactions("b").empty());  // the quote hides what its source hides

    Export::Scope scope;
    // A default scope enables no scrubber, so there are no removals, and the result equals folding
    // with an empty set.
    EXPECT_EQ(Export::effectiveRedactions(manual, records, scope), Export::folded(manual, {}, records));
}

}  // namespace
}  // namespace ostrel
