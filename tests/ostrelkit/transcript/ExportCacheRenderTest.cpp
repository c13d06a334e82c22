// A render through the export cache, after any number of redaction clicks, writes exactly
// what a render from nothing cached writes.

#include "support/GeneratedConversations.h"
#include "support/TranscriptTestSupport.h"
#include "support/TestSupport.h"

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/transcript/ExportCache.h"
#include "ostrelkit/extraction/QuoteReactions.h"
#include "tools/sampledb/Generator.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Loaded = test::LoadedConversation;

// The only values that tell this sample from another: a fixed seed, six people, two groups and
// 4000 messages. The test below needs some of these messages to quote others and fails if none do.
struct CacheSample {
    static sample::GeneratorOptions options() { return {.seed = 5, .people = 6, .groups = 2, .messages = 4000}; }
    static constexpr bool eventsOfEveryConversation = false;
};

class ExportCacheRender : public test::SampleConversations<CacheSample> {};

// Switches that change what a render writes, apart from the redactions, which vary by step within
// each case.
struct RenderCase {
    const char* name;
    bool anonymize;
    bool dropAttachments;
    bool dateRange;
};

// Builds the request for both sides of the comparison. Both calls pass the same arguments except
// the cache, so any difference in output comes from the cache.
Export::RecordRender request(const Loaded& l, const RenderCase& c, const RedactionSet& redactions, ExportCache* cache)
{
    Export::Scope scope = test::everyCheckScope(l);
    scope.anonymizeSpeakers = c.anonymize;
    scope.trim.dropAttachmentPlaceholders = c.dropAttachments;
    const auto& records = l.read.records;
    // The bounds are the dates of the records one quarter and three quarters of the way through:
    // for 100 records, those at 25 and 75. The list must not be empty, because even the smallest
    // one is read at index 0.
    if (c.dateRange)
        scope.dateRange = Export::DateRange{records[records.size() / 4].date, records[records.size() * 3 / 4].date};
    return test::loadedRender(l, std::move(scope), redactions, cache);
}

// The clicks of a session, one after another: ranges and whole messages, on messages that
// other messages quote (so the carry has work) and on ordinary ones, then one taken back.
std::vector<RedactionSet> clicks(const std::vector<MessageRecord>& records)
{
    std::vector<Redaction> steps;
    // Up to four steps fall on quoted messages, so that a redaction also has to reach the quotes.
    for (const QuoteReactions::Link& link : QuoteReactions::links(records)) {
        const MessageRecord& quoted = records[link.quoted.front()];
        // Ranges count UTF-16 units, not the bytes of the stored text, so the length is measured
        // after conversion.
        const auto length = static_cast<int64_t>(toUtf16(quoted.text).size());
        // Even steps hide all but the first and last unit: "Hello there" has 11 units and gets 1
        // to 10. The length must exceed 2 or that range would be empty; such short bodies, and odd
        // steps, are redacted whole.
        if (steps.size() % 2 == 0 && length > 2)
            steps.push_back({*quoted.guid, IntRange{1, length - 1}});
        else
            steps.push_back({*quoted.guid, std::nullopt});
        if (steps.size() == 4)
            break;
    }
    // The stride spreads at most five picks over the list: 100 records give 3, 24, 45, 66 and 87.
    // Adding 1 keeps the stride above zero when there are fewer than five records.
    for (size_t i = 3; i < records.size() && steps.size() < 10; i += records.size() / 5 + 1) {
        const MessageRecord& record = records[i];
        // A redaction names its message by guid, so a record without one cannot be clicked.
        if (!record.guid)
            continue;
        const auto length = static_cast<int64_t>(toUtf16(record.text).size());
        if (record.text.find('\n') != std::string::npos || length > 4)
            steps.push_back({*record.guid, IntRange{0, std::min<int64_t>(length, 4)}});
        else
            steps.push_back({*record.guid, std::nullopt});
    }
    // Each set adds one step to the set before it, starting from no redactions. Nine steps give
    // eleven sets: the empty one, nine growing ones and the undone one.
    std::vector<RedactionSet> sets{RedactionSet()};
    for (const Redaction& step : steps) {
        RedactionSet next = sets.back();
        next.add(step);
        sets.push_back(std::move(next));
    }
    RedactionSet undone = sets.back();
    // Takes back the first click rather than the last, so the later ones stay in force. At least
    // one step must exist.
    undone.remove(steps.front());
    sets.push_back(std::move(undone));
    return sets;
}

TEST_F(ExportCacheRender, CachedRendersWriteWhatUncachedRendersWrite)
{
    ASSERT_FALSE(loaded_->empty());
    const std::vector<RenderCase> cases{
        {"plain", false, false, false},
        {"anonymized", true, false, false},
        {"placeholders dropped", false, true, false},
        {"anonymized, placeholders dropped, a date range", true, true, true},
    };
    bool quoted = false;
    for (const Loaded& l : *loaded_) {
        quoted = quoted || !QuoteReactions::links(l.read.records).empty();
        const std::vector<RedactionSet> sets = clicks(l.read.records);
        for (const RenderCase& c : cases) {
            SCOPED_TRACE(l.conversation.displayName + ", " + c.name);
            // One cache lives through all the steps of a case, so each render after the first
            // meets what earlier redaction sets left behind. A new cache per step would test
            // nothing of this.
            ExportCache cache;
            for (size_t step = 0; step < sets.size(); ++step) {
                SCOPED_TRACE("click " + std::to_string(step));
                const Export::Rendered fresh = Export::render(request(l, c, sets[step], nullptr));
                const Export::Rendered cached = Export::render(request(l, c, sets[step], &cache));
                // An assertion, not an expectation: the next line dereferences both values, which
                // must not happen when one is absent.
                ASSERT_TRUE(fresh.txt && cached.txt);
                EXPECT_EQ(*cached.txt, *fresh.txt);
                ASSERT_TRUE(fresh.jsonl && cached.jsonl);
                EXPECT_EQ(*cached.jsonl, *fresh.jsonl);
                ASSERT_TRUE(fresh.result && cached.result);
                EXPECT_EQ(cached.result->spans(), fresh.result->spans());
                EXPECT_EQ(cached.result->redactedMarks(), fresh.result->redactedMarks());
                EXPECT_EQ(cached.result->highlightMarks(), fresh.result->highlightMarks());
                EXPECT_EQ(cached.result->bodyMaps(), fresh.result->bodyMaps());
                EXPECT_EQ(cached.detected, fresh.detected);
                EXPECT_EQ(cached.unredactedRecords, fresh.unredactedRecords);
                // The text that the result holds is the text written.
                EXPECT_EQ(toUtf8(cached.result->text()), *cached.txt);
                // This is the second to last set, which holds every click before the undo (step 9
                // of 0 to 10). Without a mark here, the equal mark lists above could all be empty
                // and prove little.
                if (step + 1 == sets.size() - 1) {
                    EXPECT_FALSE(cached.result->redactedMarks().empty());
                }
            }
        }
    }
    EXPECT_TRUE(quoted) << "no conversation of the sample quotes a message: the carry goes untested";
}

// What the links of a list hold, and the carry through them.
TEST(QuoteReactionLinks, CarryThroughLinksEqualsCarryFromRecords)
{
    const auto make = [](std::string guid, std::string text) {
        return MessageRecord{.guid = std::move(guid), .date = Date{0}, .speaker = "Me", .text = std::move(text)};
    };
    const std::vector<MessageRecord> records{
        make("a", "Hello there"),
        make("b", "Loved \u201CHello there\u201D"),
        make("c", "A long message that someone will quote in part"),
        make("d", "Emphasized \u201CA long message that someone\u2026\u201D"),
        make("e", "Hello there"),
        make("f", "Liked \"Hello there\""),
        make("g", "Questioned \u201Cnothing like it\u201D"),
    };
    // Each link holds the index of the quoting record, the offset and length of the quoted text,
    // and the indices of the records quoted. "Loved " and the opening quote mark take 7 units, and
    // "Hello there" 11. Record 1 names only record 0, because record 4 comes later; record 5 names
    // both.
    const QuoteReactions::Links links = QuoteReactions::links(records);
    // Exact quotes name every earlier message of that text; a truncated quote names those
    // that begin with its prefix and covers the prefix only; a quote of nothing is no link.
    const QuoteReactions::Links expected{
        {1, 7, 11, {0}},
        {3, 12, 27, {2}},
        {5, 7, 11, {0, 4}},
    };
    EXPECT_EQ(links, expected);
    struct Set {
        const char* name;
        std::vector<Redaction> redactions;
    };
    // The range 2 to 40 lies inside message "c" but runs past the 27 units that its truncated
    // quote shows, so the carry has to cut it.
    const std::vector<Set> sets{
        {"none", {}},
        {"a range", {{"a", IntRange{6, 11}}}},
        {"a whole message", {{"a", std::nullopt}}},
        {"a range past the prefix", {{"c", IntRange{2, 40}}}},
        {"both quoted", {{"a", IntRange{0, 5}}, {"e", std::nullopt}, {"c", IntRange{0, 1}}}},
        {"on the quoting message", {{"b", IntRange{0, 5}}}},
    };
    for (const Set& s : sets) {
        SCOPED_TRACE(s.name);
        RedactionSet set;
        for (const Redaction& r : s.redactions)
            set.add(r);
        // The overload given ready links must agree with the one that works from the records
        // alone.
        EXPECT_EQ(QuoteReactions::carryRedactions(set, records, links), QuoteReactions::carryRedactions(set, records));
    }
}

}  // namespace
}  // namespace ostrel
