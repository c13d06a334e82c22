#include "app/reading/ParagraphMeasurer.h"

#include "app/readingcore/ReadingDocument.h"
#include "app/support/ShownText.h"
#include "ostrelkit/base/ParallelTasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace ostrel {
namespace {

U16String conversation(int lines)
{
    U16String text = u"## 2024-06-10\n";
    for (int i = 0; i < lines; ++i)
        text += (i % 2 ? u"9:41 Ann: see you at the station 😂 " : u"9:42 Me: ok 👍🏽 running late ") +
                toUtf16(std::to_string(i)) + u"\n";
    return text;
}

// Every piece of a conversation of 300 lines, to be measured in order.
struct ConversationJob {
    std::shared_ptr<const SurfaceText> text = test::shownText(TranscriptMode::reading, conversation(300));
    ParagraphIndex index{text->styled().text, ParagraphIndex::Breaks::lineFeeds};
    ParagraphMeasurer::Job job = [this] {
        ParagraphMeasurer::Job made{text, index.pieces(), {}, TranscriptMode::reading, 640, ColorScheme::light};
        for (size_t i = 0; i < index.size(); ++i)
            made.order.push_back(i);
        return made;
    }();
};

// Measuring ahead gives way to other background work: while the budget of working background
// threads is spent (an export's job holds the only place on two processors), the measuring
// thread measures nothing, and it goes on once the place is free. A stop while it waits
// ends its task, so the measurer can go away.
TEST(ParagraphMeasurerTest, MeasuringWaitsWhileTheBackgroundBudgetIsSpent)
{
    setBackgroundBudget(1);
    const ConversationJob all;
    const ParagraphMeasurer::Job& job = all.job;
    const ParagraphIndex& index = all.index;
    {
        ParagraphMeasurer measurer;
        std::optional<BudgetPlace> exportJob(std::in_place);
        measurer.start(job);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(measurer.take(index.size()).empty()) << "measured while the budget was spent";
        EXPECT_TRUE(measurer.busy());
        exportJob.reset();
        measurer.waitUntilMeasured();
        EXPECT_EQ(measurer.take(index.size() + 1).size(), index.size());
    }
    {
        ParagraphMeasurer measurer;
        const BudgetPlace exportJob;
        measurer.start(job);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        measurer.stop();
        EXPECT_FALSE(measurer.busy());
    }  // the measurer's thread is joined here: it must not wait for the place any longer
    EXPECT_EQ(backgroundThreadsWorking(), 0u);
    setBackgroundBudget(0);
}

// While the reader scrolls the measurer sleeps: nothing is measured before the time it was
// given, everything after it; a later time replaces an earlier one, and a stop while it sleeps
// ends its task.
TEST(ParagraphMeasurerTest, MeasuringGivesWayUntilTheScrollRests)
{
    using Clock = std::chrono::steady_clock;
    const ConversationJob all;
    const ParagraphMeasurer::Job& job = all.job;
    const ParagraphIndex& index = all.index;
    {
        ParagraphMeasurer measurer;
        const auto started = Clock::now();
        measurer.giveWayUntil(started + std::chrono::milliseconds(100));
        measurer.giveWayUntil(started + std::chrono::milliseconds(800));
        measurer.start(job);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const bool busy = measurer.busy();
        const size_t early = measurer.take(index.size()).size();
        const bool nothing = early == 0;
        // On a busy machine the sleep can outlast the time given; only what was taken before
        // that time must be empty.
        if (Clock::now() < started + std::chrono::milliseconds(800)) {
            EXPECT_TRUE(nothing) << "measured while the reader scrolled";
            EXPECT_TRUE(busy);
        }
        measurer.waitUntilMeasured();
        EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(800));
        EXPECT_EQ(early + measurer.take(index.size() + 1).size(), index.size());
    }
    {
        ParagraphMeasurer measurer;
        measurer.giveWayUntil(Clock::now() + std::chrono::hours(1));
        measurer.start(job);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        measurer.stop();
        EXPECT_FALSE(measurer.busy());
    }  // joined here: the sleeping task must see its start is stale
}

}  // namespace
}  // namespace ostrel
