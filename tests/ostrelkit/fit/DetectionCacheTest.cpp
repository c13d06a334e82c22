/*
 * Checks that a cache of detected secrets gives the same answers as running the detector afresh,
 * while calling it as seldom as possible. Most tests build a list of timed messages, wrap or
 * replace the detector so that its calls can be counted or steered, and then ask the cache for a
 * date scope or for the whole list. Results are kept per set of categories, so the order of
 * requests matters: the first one for a set pays for every chunk, and later ones are measured
 * against that. The last test is separate and checks when scrubbing leaves the names and header as
 * they were.
 */
#include "support/DetectorTestSupport.h"

#include "ostrelkit/fit/DetectionCache.h"
#include "ostrelkit/transcript/ScopeRender.h"
#include "ostrelkit/detection/SecretDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <tuple>
#include <set>

namespace ostrel {
namespace {

using test::message;

constexpr SecretCategorySet passwords{SecretCategory::password};

// 1,200 messages a minute apart, passwords scattered over chunk and scope edges, and a
// question whose answer opens the scope that starts at 600.
std::vector<MessageRecord> conversation()
{
    // The indices sit where a mistake in joining results would show: 0 and 1199 end the list, 511
    // and 512 meet at a chunk border, and 299 to 301 and 897 to 900 surround the ends of the scope
    // 300 to 899 used below.
    const std::set<size_t> secrets{0, 5, 299, 300, 301, 320, 511, 512, 880, 897, 899, 900, 1199};
    std::vector<MessageRecord> records;
    for (size_t i = 0; i < 1200; ++i) {
        std::string text = secrets.contains(i) ? "password: Blue42sky" + std::to_string(i)
                                               : "see you at lunch " + std::to_string(i);
        std::string speaker = i % 2 == 0 ? "Me" : "Them";
        // By parity 599 would be "Them" and 600 "Me". Both are swapped so that the question and
        // its answer still come from different speakers, the other way round.
        if (i == 599) {
            text = "what's the wifi password?";
            speaker = "Me";
        }
        if (i == 600) {
            text = "Tr0ub4dor&3x";
            speaker = "Them";
        }
        records.push_back(message("m" + std::to_string(i), text, 60.0 * static_cast<double>(i), speaker));
    }
    return records;
}

// Must agree with the times the records get in conversation(), where record i is 60 * i seconds
// after the start; only then does a date range select records by index.
Date minute(size_t index) { return Date{1700000000.0 + 60.0 * static_cast<double>(index)}; }

// Both ends are inclusive: scopeOf(300, 899) covers 600 records, and scopeOf(512, 512) covers one.
Export::Scope scopeOf(size_t first, size_t last, SecretCategorySet enabled = passwords)
{
    Export::Scope scope;
    scope.dateRange = Export::DateRange{minute(first), minute(last)};
    scope.enabledDetectors = enabled;
    return scope;
}

// The cache groups items by record; the detector gathers them pass by pass.
std::vector<DetectedSecret> sorted(std::optional<std::vector<DetectedSecret>> items)
{
    // This check doesn't end the function, so a missing result is reported here and then treated
    // as an empty list instead of being dereferenced.
    EXPECT_TRUE(items);
    std::vector<DetectedSecret> list = items ? std::move(*items) : std::vector<DetectedSecret>{};
    std::sort(list.begin(), list.end(), [](const DetectedSecret& a, const DetectedSecret& b) {
        // Guids compare as text, so "m10" comes before "m2". That is harmless, since both sides of
        // each comparison are sorted the same way.
        return std::tie(a.guid, a.range.lower, a.range.upper) < std::tie(b.guid, b.range.lower, b.range.upper);
    });
    return list;
}

// The counter is atomic so that calls made from several threads are all counted. The returned
// detector captures this object, which therefore has to outlive the cache using it.
struct Counted {
    std::atomic<int> calls{0};
    DetectionCache::Detector detector()
    {
        return [this](std::span<const MessageRecord> records, SecretCategorySet enabled) {
            ++calls;
            return SecretDetector::detect(records, enabled, true);
        };
    }
};

TEST(DetectionCache, PresetChangesAreAnsweredFromTheCache)
{
    const std::vector<MessageRecord> records = conversation();
    Counted counted;
    DetectionCache cache(records, counted.detector(), 2);

    Export::Scope whole;
    whole.enabledDetectors = passwords;
    // The expected items come straight from the detector, not through the counting wrapper, so
    // computing them leaves the call count alone.
    const auto expected = sorted(SecretDetector::detect(records, passwords));
    ASSERT_EQ(sorted(cache.detected(whole)), expected);
    // 1,200 records make chunks of 512, 512 and 176.
    EXPECT_EQ(counted.calls, 3);  // one per chunk of 512
    ASSERT_EQ(sorted(cache.detected(whole)), expected);
    EXPECT_EQ(counted.calls, 3);

    // Each scope detects again only near its edges; the rest comes from the cache and the
    // items are those of a fresh detection over the scope alone.
    struct Case {
        const char* name;
        size_t first;
        size_t last;
        int detections;
    };
    // An end of the scope that cuts the list costs one detection, so "middle" costs two. Scopes as
    // short as one or two messages have their ends so close together that a single detection
    // covers both.
    const Case cases[] = {
        {"whole list by dates", 0, 1199, 0},
        {"without the first message", 1, 1199, 1},
        {"without the last message", 0, 1198, 1},
        {"middle", 300, 899, 2},
        {"starts at an answer", 600, 1199, 1},
        {"two messages in the middle", 299, 300, 1},
        {"one message", 512, 512, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count runs on through all cases, so each is judged by its difference. The whole-list
        // results were stored above; without them the first case would cost three calls, not none.
        const int before = counted.calls;
        const std::span<const MessageRecord> scoped(records.begin() + static_cast<std::ptrdiff_t>(c.first),
                                                    c.last - c.first + 1);
        EXPECT_EQ(sorted(cache.detected(scopeOf(c.first, c.last))), sorted(SecretDetector::detect(scoped, passwords)));
        EXPECT_EQ(counted.calls - before, c.detections);
    }

    // Another set of categories is detected over the whole list once, then kept too.
    const SecretCategorySet more{SecretCategory::password, SecretCategory::creditCard};
    const int before = counted.calls;
    ASSERT_TRUE(cache.detected(scopeOf(0, 1199, more)));
    EXPECT_EQ(counted.calls - before, 3);
    ASSERT_TRUE(cache.all(passwords));
    EXPECT_EQ(counted.calls - before, 3);
}

// Items go to the record of their guid inside the chunk, in the detector's order; a guid
// that occurs twice takes all its items at its first record, and the items of context
// records and of unknown guids are left to the chunk that owns them, or dropped.
TEST(DetectionCache, ItemsGoToTheFirstRecordOfTheirGuid)
{
    std::vector<MessageRecord> records;
    for (size_t i = 0; i < 600; ++i)
        records.push_back(message("g" + std::to_string(i), "plain", 60.0 * static_cast<double>(i)));
    // Records 3 and 7 now share a guid and record 9 has none. With 600 records the chunk border
    // falls between 511 and 512, which are both flagged.
    records[7].guid = "g3";
    records[9].guid.reset();
    for (const size_t flagged : {3, 7, 9, 511, 512})
        records[flagged].text = "flag";
    const DetectionCache::Detector detector = [](std::span<const MessageRecord> list, SecretCategorySet) {
        // The first item names a guid that no record has, so it has to vanish from the result.
        std::vector<DetectedSecret> found{{"nowhere", {0, 1}, SecretCategory::password}};
        for (const MessageRecord& record : list)
            if (record.text == "flag" && record.guid)
                for (const int64_t lower : {0, 1})
                    found.push_back({*record.guid, {lower, lower + 1}, SecretCategory::password});
        return found;
    };
    DetectionCache cache(records, detector, 2);
    const auto items = cache.all(passwords);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), records.size());
    const auto ranges = [&](size_t index) {
        std::vector<IntRange> list;
        for (const DetectedSecret& item : (*items)[index]) {
            EXPECT_EQ(item.guid, *records[index].guid);
            list.push_back(item.range);
        }
        return list;
    };
    const std::vector<IntRange> pair{{0, 1}, {1, 2}};
    // Two items from record 3 and two from record 7, in the order the detector gave them.
    EXPECT_EQ(ranges(3), (std::vector<IntRange>{{0, 1}, {1, 2}, {0, 1}, {1, 2}}));
    // Exactly one pair each: if a neighbouring chunk also sees these records as context, its
    // copies must not be added.
    EXPECT_EQ(ranges(511), pair);
    EXPECT_EQ(ranges(512), pair);
    for (size_t i = 0; i < records.size(); ++i) {
        if (i != 3 && i != 511 && i != 512) {
            EXPECT_TRUE((*items)[i].empty()) << i;
        }
    }
}

TEST(DetectionCache, ScopeEdgesTakeNoContextFromOutside)
{
    const std::vector<MessageRecord> records = conversation();
    DetectionCache cache(records);
    const auto isAnswer = [](const DetectedSecret& item) { return item.guid == "m600"; };

    const auto whole = cache.all(passwords);
    ASSERT_TRUE(whole);
    EXPECT_FALSE((*whole)[600].empty()) << "the answer is flagged after its question";
    const auto scoped = cache.detected(scopeOf(600, 1199));
    ASSERT_TRUE(scoped);
    // The question, m599, lies outside this scope, so the answer must lose its flag although the
    // result for the whole list has it.
    EXPECT_TRUE(std::none_of(scoped->begin(), scoped->end(), isAnswer));
}

TEST(DetectionCache, NothingToDetect)
{
    const std::vector<MessageRecord> records = conversation();
    Counted counted;
    DetectionCache cache(records, counted.detector());
    Export::Scope none;
    // Compared with an empty list, not with nullopt: having nothing to look for is a valid answer,
    // unlike a stopped computation.
    EXPECT_EQ(cache.detected(none), std::vector<DetectedSecret>{});
    Export::Scope empty = scopeOf(0, 0);
    // The last message is at minute 1199, so this range holds none, even though a category is
    // enabled.
    empty.dateRange = Export::DateRange{minute(5000), minute(6000)};
    EXPECT_EQ(cache.detected(empty), std::vector<DetectedSecret>{});
    EXPECT_EQ(counted.calls, 0);
}

TEST(DetectionCache, StoppedComputationStoresNothing)
{
    std::vector<MessageRecord> records = conversation();
    // The detector has to stop the very cache it is passed to, which doesn't exist yet while the
    // lambda is written. The pointer is set before the first request, so it is valid by the fourth
    // call.
    DetectionCache* target = nullptr;
    std::atomic<int> calls{0};
    DetectionCache cache(
        records,
        [&](std::span<const MessageRecord> list, SecretCategorySet enabled) {
            if (++calls > 3)
                target->stop();  // the first chunk of the second category set
            return SecretDetector::detect(list, enabled, true);
        },
        1);
    target = &cache;

    // Uses up the three calls allowed before the stop, one per chunk.
    const auto kept = cache.all(passwords);
    ASSERT_TRUE(kept);
    const SecretCategorySet cards{SecretCategory::creditCard};
    EXPECT_EQ(cache.all(cards), nullptr);
    EXPECT_EQ(calls, 4) << "the chunks after the stop do nothing";
    EXPECT_EQ(cache.all(cards), nullptr) << "nothing was kept";
    EXPECT_EQ(cache.detected(scopeOf(0, 1199, cards)), std::nullopt);
    // This compares pointers, so the same stored result must come back, not an equal one computed
    // again.
    EXPECT_EQ(cache.all(passwords), kept) << "what was kept before stays";

    // A list out of date order never uses the cache, so it still has an answer.
    Export::Scope scope;
    scope.enabledDetectors = passwords;
    // The times are minutes 0, 10 and 1, so the scope selects the first and third records but not
    // the one between them: no single run of indices describes it.
    DetectionCache gapped({message("a", "password: Blue42sky", 0), message("b", "hello", 600),
                           message("c", "password: Red42sky", 60)});
    gapped.stop();
    scope.dateRange = Export::DateRange{minute(0), minute(1)};  // the first and the last message
    const auto found = gapped.detected(scope);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 2u);
}

TEST(ScopeRenderNames, ChecksWhetherTheScrubChangesANameOrTheHeader)
{
    const std::vector<MessageRecord> plain{message("a", "hi", 0, "Me"), message("b", "hello", 60, "Alice")};
    const std::vector<MessageRecord> phone{message("a", "hi", 0, "Me"), message("b", "hello", 60, "+1 555 123 4567")};
    Export::Scope removals;
    removals.enabledScrubbers = {ScrubberCategory::phone};
    Export::Scope flags;
    flags.enabledDetectors = SecretCategorySet::all();
    const Export::Scope nothing;
    struct Case {
        const char* name;
        const std::vector<MessageRecord>* records;
        std::string number;
        const Export::Scope* scope;
        bool unchanged;
    };
    const std::vector<MessageRecord> empty;
    // "No records" and "phone header" pass the same number and scrubber, yet only the latter
    // counts as a change, because there the list has messages. The flags case shows that enabling
    // every detector leaves plain names unchanged.
    const Case cases[] = {
        {"nothing enabled", &phone, "+1 555 123 4567", &nothing, true},
        {"no records", &empty, "+1 555 123 4567", &removals, true},
        {"plain labels", &plain, "Alice", &removals, true},
        {"phone label", &phone, "Alice", &removals, false},
        {"phone header", &plain, "+1 555 123 4567", &removals, false},
        {"flags only, plain", &plain, "Alice", &flags, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScopeRender::namesAreUnchanged(*c.records, c.number, *c.scope, std::nullopt, {}), c.unchanged);
    }
}

}  // namespace
}  // namespace ostrel
