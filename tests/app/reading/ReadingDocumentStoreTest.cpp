/*
 * Drives a ReadingDocumentStore by hand: its runner puts builds and their results on two queues,
 * and the test decides when each goes on. A request becomes a job, the job leaves an apply step
 * among the results, and that step puts the document in the store. Running the queues in another
 * order than the requests came makes a stale build without a thread or a sleep.
 */
#include "app/reading/ReadingDocumentStore.h"

#include "ostrelkit/base/Text.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>

namespace ostrel {
namespace {

// Builds wait until the test runs them, and so do their results.
struct FakeRunner {
    std::deque<std::function<void()>> jobs;
    std::deque<std::function<void()>> results;

    ReadingDocumentStore::Runner runner()
    {
        // Both functions capture this, so the FakeRunner must outlive the store that holds them:
        // each test declares it first, and it is destroyed last.
        return {[this](std::function<void()> job) { jobs.push_back(std::move(job)); },
                [this](std::function<void()> apply) { results.push_back(std::move(apply)); }};
    }
    static void runFirst(std::deque<std::function<void()>>& queue)
    {
        // The job leaves the queue before it runs, so one that pushes to the same queue does not
        // disturb it. The queue must not be empty: front() has no answer then.
        auto job = std::move(queue.front());
        queue.pop_front();
        job();
    }
};

std::shared_ptr<const ColoredTranscript> colored(const char* text)
{
    const U16String u = toUtf16(text);
    return std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(u, {}, {}), nullptr, std::nullopt);
}

TEST(ReadingDocumentStore, SkipsEqualRequestsAndRebuildsOnAnyChange)
{
    FakeRunner fake;
    ReadingDocumentStore store(fake.runner());
    const auto first = colored("9:41 Me: hi");
    store.update(first, 11, u"Ann", u"", std::nullopt);
    store.update(first, 11, u"Ann", u"", std::nullopt);
    EXPECT_EQ(fake.jobs.size(), 1U);
    // The same words in a new object are a new request: equal text alone does not make two
    // transcripts equal here.
    store.update(colored("9:41 Me: hi"), 11, u"Ann", u"", std::nullopt);
    EXPECT_EQ(fake.jobs.size(), 2U);
    store.update(first, 11, u"Ann", u"", u"Ann");
    EXPECT_EQ(fake.jobs.size(), 3U);
}

TEST(ReadingDocumentStore, PublishesOnlyTheNewestBuild)
{
    FakeRunner fake;
    ReadingDocumentStore store(fake.runner());
    QSignalSpy changed(&store, &ReadingDocumentStore::documentChanged);
    const auto older = colored("9:41 Me: old");
    const auto newer = colored("9:41 Me: new");
    store.update(older, 12, u"T", u"", std::nullopt);
    // The older build is under way when the newer request comes.
    auto olderJob = std::move(fake.jobs.front());
    fake.jobs.pop_front();
    store.update(newer, 12, u"T", u"", std::nullopt);
    FakeRunner::runFirst(fake.jobs);
    FakeRunner::runFirst(fake.results);
    ASSERT_TRUE(store.document());
    EXPECT_EQ(store.document()->source(), newer);
    olderJob();  // cancelled: it hands nothing back
    EXPECT_TRUE(fake.results.empty());
    EXPECT_EQ(changed.count(), 1);
}

TEST(ReadingDocumentStore, NoTranscriptClearsAtOnceAndStopsRunningBuilds)
{
    FakeRunner fake;
    ReadingDocumentStore store(fake.runner());
    store.update(colored("9:41 Me: a"), 10, u"T", u"", std::nullopt);
    FakeRunner::runFirst(fake.jobs);
    FakeRunner::runFirst(fake.results);
    ASSERT_TRUE(store.document());
    store.update(colored("9:41 Me: b"), 10, u"T", u"", std::nullopt);
    FakeRunner::runFirst(fake.jobs);  // finished before the clearing request, not yet delivered
    store.update(nullptr, 0, u"T", u"", std::nullopt);
    EXPECT_FALSE(store.document());
    FakeRunner::runFirst(fake.results);
    EXPECT_FALSE(store.document());
}

}  // namespace
}  // namespace ostrel
