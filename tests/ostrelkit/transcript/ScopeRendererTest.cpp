// The scope renderer writes, for every scope, what the Export record render writes, while
// it keeps per-record work between renders; and it can be stopped.

#include "support/DetectorTestSupport.h"
#include "support/GeneratedConversations.h"
#include "support/TranscriptTestSupport.h"
#include "support/TestSupport.h"

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/transcript/ExportScopeRenderer.h"
#include "ostrelkit/base/ParallelMap.h"
#include "ostrelkit/base/RecentCache.h"
#include "ostrelkit/transcript/RenderCancelled.h"
#include "ostrelkit/detection/SecretDetector.h"
#include "tools/sampledb/Generator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stop_token>

namespace ostrel {
namespace {

using Loaded = test::LoadedConversation;

struct ScopeSample {
    static sample::GeneratorOptions options() { return {.seed = 7, .people = 5, .groups = 2, .messages = 2500}; }
    static constexpr bool eventsOfEveryConversation = true;
};

class ScopeRendererSample : public test::SampleConversations<ScopeSample> {};

void expectSame(const Export::Rendered& actual, const Export::Rendered& expected)
{
    EXPECT_EQ(actual.txt, expected.txt);
    EXPECT_EQ(actual.jsonl, expected.jsonl);
    EXPECT_EQ(actual.detected, expected.detected);
    EXPECT_EQ(actual.unredactedRecords, expected.unredactedRecords);
    EXPECT_EQ(actual.messageCount, expected.messageCount);
    EXPECT_EQ(actual.skipped, expected.skipped);
    ASSERT_EQ(actual.result.has_value(), expected.result.has_value());
    if (actual.result) {
        EXPECT_EQ(actual.result->spans(), expected.result->spans());
        EXPECT_EQ(actual.result->redactedMarks(), expected.result->redactedMarks());
        EXPECT_EQ(actual.result->highlightMarks(), expected.result->highlightMarks());
    }
}

TEST_F(ScopeRendererSample, EveryScopeRendersAsTheExportRenderer)
{
    ASSERT_FALSE(loaded_->empty());
    for (const Loaded& l : *loaded_) {
        SCOPED_TRACE(l.conversation.displayName);
        const auto& records = l.read.records;
        ASSERT_GT(records.size(), 40u);
        Export::ScopeRenderer renderer(records, l.conversation, l.labels, l.read.events, l.read.skipped, 2);
        ASSERT_TRUE(renderer.isSorted());

        struct Case {
            const char* name;
            std::optional<std::pair<size_t, size_t>> range;  // record indices, both inclusive
            bool anonymize;
            SecretCategorySet detectors;
            ScrubberCategorySet scrubbers;
        };
        const size_t n = records.size();
        const Case cases[] = {
            {"whole", std::nullopt, false, SecretCategorySet::all(), ScrubberCategorySet::all()},
            {"last quarter", std::pair{n * 3 / 4, n - 1}, false, SecretCategorySet::all(), ScrubberCategorySet::all()},
            {"middle half, anonymized", std::pair{n / 4, n * 3 / 4}, true, SecretCategorySet::all(),
             ScrubberCategorySet::all()},
            {"from the second message", std::pair{1, n - 1}, false, SecretCategorySet::all(), {}},
            {"passwords only", std::pair{n / 3, n / 2}, false, {SecretCategory::password}, {ScrubberCategory::phone}},
            {"nothing enabled", std::pair{n / 3, n / 2}, false, {}, {}},
            {"whole again", std::nullopt, false, SecretCategorySet::all(), ScrubberCategorySet::all()},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Export::Scope scope;
            scope.showSystemEvents = true;
            scope.anonymizeSpeakers = c.anonymize;
            scope.enabledDetectors = c.detectors;
            scope.enabledScrubbers = c.scrubbers;
            if (c.range)
                scope.dateRange = Export::DateRange{records[c.range->first].date, records[c.range->second].date};
            const RedactionSet manual;
            Export::Scope named = scope;
            named.knownNames = Export::knownNames(l.conversation, l.labels, {});
            const Export::Rendered expected = Export::render({
                .records = records,
                .number = l.conversation.primaryIdentifier,
                .formats = {Export::Format::txt, Export::Format::jsonl},
                .scope = named,
                .redactions = &manual,
                .detect = true,
                .group = Export::groupRenderInfo(l.conversation),
                .systemEvents = l.conversation.isGroup ? std::span<const Transcript::SystemEvent>(l.read.events)
                                                       : std::span<const Transcript::SystemEvent>(),
                .skipped = l.read.skipped,
                .noteToSelf = l.conversation.isNoteToSelf,
            });
            if (!c.detectors.isEmpty() && !c.range) {
                EXPECT_FALSE(expected.detected.empty()) << "the sample holds flagged items";
            }
            expectSame(renderer.render({Export::Format::txt, Export::Format::jsonl}, scope, manual, true), expected);
        }
    }
}

// Every range of a small list whose findings depend on the messages around them: a card
// number typed in two halves, a password given in reply to a question, and a private key
// over two messages.
TEST(ScopeRenderer, EveryRangeDetectsAsTheExportRenderer)
{
    using test::message;
    const std::vector<MessageRecord> records{
        message("a", "hi", 0, "Me"),
        message("b", "my card is 4111 1111", 10),
        message("c", "1111 1111", 20),
        message("d", "what's the wifi password?", 40, "Me"),
        message("e", "Tr0ub4dor&3x", 50),
        message("f", "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC", 60),
        message("g", "QUJDRA==\n-----END PRIVATE KEY-----", 70),
        message("h", "password: Blue42sky", 80),
    };
    Export::ScopeRenderer renderer(records, "+15551234567", std::nullopt, {}, {}, false, 2);
    const RedactionSet none;
    std::set<std::string> flagged;
    for (const DetectedSecret& item : SecretDetector::detect(records, SecretCategorySet::all()))
        flagged.insert(item.guid);
    EXPECT_EQ(flagged, (std::set<std::string>{"b", "c", "e", "f", "g", "h"})) << "each pass has work";
    for (size_t first = 0; first < records.size(); ++first)
        for (size_t last = first; last < records.size(); ++last) {
            SCOPED_TRACE(std::to_string(first) + "..." + std::to_string(last));
            Export::Scope scope;
            scope.enabledDetectors = SecretCategorySet::all();
            scope.dateRange = Export::DateRange{records[first].date, records[last].date};
            const Export::Rendered expected = Export::render(
                {.records = records, .number = "+15551234567", .formats = {Export::Format::txt}, .scope = scope,
                 .redactions = &none, .detect = true});
            const Export::Rendered actual = renderer.render({Export::Format::txt}, scope, none, true);
            EXPECT_EQ(actual.detected, expected.detected);
            EXPECT_EQ(actual.txt, expected.txt);
        }
}

TEST(ScopeRenderer, OutOfOrderAndEmptyRanges)
{
    using test::message;
    const std::vector<MessageRecord> records{message("b", "password: Blue42sky", 60), message("a", "hello", 0),
                                             message("c", "later", 120)};
    Export::ScopeRenderer renderer(records, "+15551234567", std::nullopt, {}, {}, false);
    EXPECT_FALSE(renderer.isSorted());
    const RedactionSet none;
    Export::Scope scope;
    scope.enabledDetectors = SecretCategorySet::all();
    for (const auto& range : {std::optional<Export::DateRange>{},
                              std::optional{Export::DateRange{records[1].date, records[0].date}},
                              std::optional{Export::DateRange{Date{0}, Date{1}}}}) {
        scope.dateRange = range;
        const Export::Rendered expected = Export::render(
            {.records = records, .number = "+15551234567", .formats = {Export::Format::txt, Export::Format::jsonl},
             .scope = scope, .redactions = &none, .detect = true});
        expectSame(renderer.render({Export::Format::txt, Export::Format::jsonl}, scope, none, true), expected);
    }
}

TEST(ScopeRenderer, CancelledRendersThrowAndKeepNothing)
{
    using test::message;
    const std::vector<MessageRecord> records{message("a", "password: Blue42sky", 0), message("b", "hello", 60)};
    const RedactionSet none;
    Export::Scope scope;
    scope.enabledDetectors = SecretCategorySet::all();

    std::stop_source task;
    task.request_stop();
    Export::ScopeRenderer renderer(records, "+15551234567", std::nullopt, {}, {}, false);
    EXPECT_THROW(renderer.render({Export::Format::txt}, scope, none, true, TaskProbe{task.get_token()}),
                 RenderCancelled);
    const Export::Rendered later = renderer.render({Export::Format::txt}, scope, none, true);
    EXPECT_EQ(later.detected.size(), 1u) << "a render in a live task is not affected";

    renderer.cancel();
    EXPECT_THROW(renderer.render({Export::Format::txt}, scope, none, true), RenderCancelled);
}

TEST(ParallelMap, RunsChunksOf256AndStopsBetweenThem)
{
    StopFlag live;
    EXPECT_TRUE(parallelMap<int>(0, live, 2, [](size_t) { return 1; }).empty());
    const auto values = parallelMap<size_t>(600, live, 2, [](size_t i) { return i * 2; });
    ASSERT_EQ(values.size(), 600u);
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i], i * 2);

    // On one thread, a stop raised in the first chunk lets that chunk finish and skips the
    // rest; the partial results are dropped.
    struct Case {
        size_t count;
        int calls;
    };
    for (const Case c : {Case{256, 256}, Case{257, 256}, Case{600, 256}}) {
        SCOPED_TRACE(c.count);
        StopFlag stop;
        std::atomic<int> calls{0};
        EXPECT_THROW(parallelMap<int>(c.count, stop, 1,
                                      [&](size_t) {
                                          ++calls;
                                          stop.raise();
                                          return 0;
                                      }),
                     RenderCancelled);
        EXPECT_EQ(calls, c.calls);
    }

    // A child flag counts its parent's raising and its task's cancellation.
    const auto parent = std::make_shared<StopFlag>();
    std::stop_source task;
    const StopFlag child(parent, TaskProbe{task.get_token()});
    EXPECT_FALSE(child.isSet());
    task.request_stop();
    EXPECT_TRUE(child.isSet());
    const StopFlag other(parent, std::nullopt);
    parent->raise();
    EXPECT_TRUE(other.isSet());
}

TEST(RecentCache, DropsTheLeastRecentlyUsed)
{
    RecentCache<int, std::string> cache(4);
    for (int key = 1; key <= 4; ++key)
        cache.insert(std::to_string(key), key);
    EXPECT_EQ(cache.value(1), "1");  // now the most recent
    cache.insert("5", 5);            // drops 2
    EXPECT_EQ(cache.value(2), std::nullopt);
    EXPECT_EQ(cache.value(1), "1");
    cache.insert("three", 3);  // replaces, no growth
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_EQ(cache.value(3), "three");
}

}  // namespace
}  // namespace ostrel
