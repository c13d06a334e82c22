#include "app/page/FindScan.h"

#include "app/page/FindSession.h"
#include "app/support/AppTestSupport.h"

#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <gtest/gtest.h>

#include <deque>

using namespace ostrel;
using std::chrono::milliseconds;

namespace {

// Background jobs and their hand-backs wait in queues until the test runs them.
struct HeldRunner {
    std::deque<std::function<void()>> jobs;
    std::deque<std::function<void()>> applies;

    FindScan::Runner runner()
    {
        return {[this](std::function<void()> job) { jobs.push_back(std::move(job)); },
                [this](std::function<void()> apply) { applies.push_back(std::move(apply)); }};
    }
    void runJobs()
    {
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    }
    void applyAll()
    {
        while (!applies.empty()) {
            auto apply = std::move(applies.front());
            applies.pop_front();
            apply();
        }
    }
    void finishAll()
    {
        runJobs();
        applyAll();
    }
};

class FindScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = home.makeModel();
        render(u"Dinner at six? dinner, yes. DINNER.");
        scan = std::make_unique<FindScan>(*model, session,
                                          FindScan::Services{home.scheduler, held.runner(),
                                                             [this](const std::string& text) { spoken.push_back(text); }});
    }

    void render(const std::u16string& text)
    {
        model->setRenderedResult(std::make_shared<const Transcript::RenderResult>(
            Transcript::RenderResult(text, {}, {}, {}, {})));
    }
    // Types a query and lets its pause pass and its search finish.
    void search(const std::string& query)
    {
        session.setQuery(query);
        home.scheduler.advance(FindScan::pause);
        held.finishAll();
    }
    std::optional<TextRange> target() const { return model->scrollTarget(); }

    test::ModelHome home;
    std::unique_ptr<AppModel> model;
    FindSession session;
    HeldRunner held;
    std::vector<std::string> spoken;
    std::unique_ptr<FindScan> scan;
    // What a move to a match says after its position: the fixture's text is one line.
    const std::string line = ", Dinner at six? dinner, yes. DINNER.";
};

}  // namespace

TEST_F(FindScanTest, TypingSearchesOnceAfterThePause)
{
    session.setQuery("d");
    EXPECT_EQ(scan->matchCounter(), "No matches") << "the first character shows no matches until its scan completes";
    home.scheduler.advance(milliseconds(100));
    session.setQuery("di");
    home.scheduler.advance(milliseconds(149));
    EXPECT_TRUE(held.jobs.empty()) << "the first scan was cancelled during its pause";
    home.scheduler.advance(milliseconds(1));
    ASSERT_EQ(held.jobs.size(), 1U) << "one search, 0.15 s after the second key";
    held.finishAll();
    EXPECT_EQ(scan->matches().size(), 3U);
    EXPECT_EQ(scan->matchIndex(), 0U);
    EXPECT_EQ(scan->matchCounter(), "1 of 3");
    EXPECT_EQ(spoken, std::vector<std::string>{"1 of 3" + line});
    EXPECT_EQ(target(), (TextRange{0, 2})) << "the first match is brought into view";
}

TEST_F(FindScanTest, NoMatchesIsShownAndSpoken)
{
    search("lunch");
    EXPECT_TRUE(scan->matches().empty());
    EXPECT_FALSE(scan->matchIndex());
    EXPECT_EQ(scan->matchCounter(), "No matches");
    EXPECT_EQ(spoken, std::vector<std::string>{"No matches"});
    EXPECT_FALSE(target());

    // Return with no matches does nothing.
    scan->step(true);
    EXPECT_FALSE(scan->matchIndex());
    EXPECT_EQ(spoken.size(), 1U);
}

TEST_F(FindScanTest, AQueryOfOneSpaceFindsEverySpace)
{
    search(" ");
    EXPECT_EQ(scan->matches().size(), 5U);
    EXPECT_EQ(scan->matchCounter(), "1 of 5");
}

TEST_F(FindScanTest, StepsWrapAroundAndSpeak)
{
    search("dinner");
    ASSERT_EQ(scan->matches().size(), 3U);
    scan->step(false);
    EXPECT_EQ(scan->matchIndex(), 2U) << "before the first comes the last";
    EXPECT_EQ(target(), scan->matches()[2]);
    scan->step(true);
    EXPECT_EQ(scan->matchIndex(), 0U) << "past the last comes the first";
    scan->step(true);
    EXPECT_EQ(scan->matchCounter(), "2 of 3");
    EXPECT_EQ(spoken.back(), "2 of 3" + line);

    // Each raise of the step counter is one step, in the session's direction.
    session.step(true);
    session.step(true);
    EXPECT_EQ(scan->matchIndex(), 0U) << "2 → 3 → 1";
    session.step(false);
    EXPECT_EQ(scan->matchIndex(), 2U);

    // One match: next and previous keep it and speak it again.
    search("six");
    ASSERT_EQ(scan->matches().size(), 1U);
    spoken.clear();
    scan->step(true);
    scan->step(false);
    EXPECT_EQ(scan->matchIndex(), 0U);
    EXPECT_EQ(spoken, (std::vector<std::string>{"1 of 1" + line, "1 of 1" + line}));
}

TEST_F(FindScanTest, AStepWithoutMatchesScansAtOnce)
{
    session.setQuery("dinner");
    session.step(true);
    EXPECT_EQ(held.jobs.size(), 1U) << "no pause";
    held.finishAll();
    EXPECT_EQ(scan->matchCounter(), "1 of 3");
}

TEST_F(FindScanTest, TheAnchorChoosesTheCurrentMatchOnce)
{
    // After the last match: the first is current and brought into view.
    session.setAnchor(34);
    session.setQuery("dinner");
    home.scheduler.advance(FindScan::pause);
    EXPECT_FALSE(session.anchor()) << "the scan took the anchor";
    held.finishAll();
    EXPECT_EQ(scan->matchIndex(), 0U);
    EXPECT_EQ(target(), (TextRange{0, 6}));

    // Exactly at a match: that match, the transcript left where it is, its position spoken.
    model->setScrollTarget(std::nullopt);
    session.use("dinner", 15);
    EXPECT_EQ(held.jobs.size(), 1U) << "the same query scans at once";
    held.finishAll();
    EXPECT_EQ(scan->matchIndex(), 1U);
    EXPECT_FALSE(target());
    EXPECT_EQ(spoken.back(), "2 of 3" + line);

    // Between matches: the first one after it. A step with matches leaves the anchor alone.
    session.setAnchor(16);
    session.step(true);
    EXPECT_EQ(session.anchor(), 16);
    scan->step(true);
    model->setScrollTarget(std::nullopt);
    session.use("dinner", 16);
    held.finishAll();
    EXPECT_EQ(scan->matchIndex(), 2U);
    EXPECT_EQ(target(), (TextRange{28, 6}));

    // An anchor is used by the first scan even when that scan never finishes.
    session.setAnchor(28);
    session.setQuery("dinne");
    session.setQuery("dinner");
    home.scheduler.advance(FindScan::pause);
    held.finishAll();
    EXPECT_EQ(scan->matchIndex(), 0U) << "the superseded scan had used up the anchor";
}

TEST_F(FindScanTest, AnOutdatedSearchPublishesNothing)
{
    search("dinner");
    ASSERT_EQ(scan->matches().size(), 3U);

    // The query changes while its search runs: the older result is dropped, the matches stay.
    session.setQuery("six");
    home.scheduler.advance(FindScan::pause);
    held.runJobs();
    session.setQuery("yes");
    held.applyAll();
    EXPECT_EQ(scan->matches().size(), 3U) << "the previous matches stay until a scan completes";
    EXPECT_TRUE(scan->scanning());
    home.scheduler.advance(FindScan::pause);
    held.finishAll();
    EXPECT_EQ(scan->matches(), (std::vector<TextRange>{{23, 3}}));
    EXPECT_FALSE(scan->scanning());
}

TEST_F(FindScanTest, OnlyTheNewestScanOfTheSameQueryPublishes)
{
    session.setQuery("dinner");
    session.step(true);  // no matches yet: a scan at once
    session.use("dinner", 28);  // the same query again, from another place
    ASSERT_EQ(held.jobs.size(), 2U);
    held.finishAll();
    EXPECT_EQ(scan->matchIndex(), 2U);
    EXPECT_EQ(spoken, std::vector<std::string>{"3 of 3" + line}) << "the first scan's result was dropped";
}

TEST_F(FindScanTest, ANewRenderResetsTheBar)
{
    search("dinner");
    session.setQuery("six");
    home.scheduler.advance(FindScan::pause);
    held.runJobs();
    model->setRenderEpoch(model->renderEpoch() + 1);
    held.applyAll();
    EXPECT_EQ(session.query(), "") << "the query is emptied";
    EXPECT_TRUE(scan->matches().empty());
    EXPECT_FALSE(scan->matchIndex());
    EXPECT_EQ(scan->matchCounter(), "") << "the counter is hidden";

    // A pending find waiting is applied instead.
    render(u"see you at the station, see you");
    model->setPendingFind(std::string("see you"));
    model->setRenderEpoch(model->renderEpoch() + 1);
    EXPECT_FALSE(model->pendingFind()) << "the model's pending find is taken";
    EXPECT_EQ(session.query(), "see you");
    home.scheduler.advance(FindScan::pause);
    held.finishAll();
    EXPECT_EQ(scan->matchCounter(), "1 of 2");
}

TEST_F(FindScanTest, PendingFindAndTheBarComingOnScreen)
{
    // Equal to the query: a scan at once.
    session.setQuery("dinner");
    model->setPendingFind(std::string("dinner"));
    home.scheduler.advance(FindScan::pause);
    held.jobs.clear();
    EXPECT_TRUE(scan->applyPendingFind());
    EXPECT_EQ(held.jobs.size(), 1U);
    EXPECT_FALSE(model->pendingFind());
    held.finishAll();

    // Different: it replaces the query, which scans after the pause.
    model->setPendingFind(std::string("six"));
    EXPECT_TRUE(scan->applyPendingFind());
    EXPECT_EQ(session.query(), "six");
    EXPECT_TRUE(held.jobs.empty());
    home.scheduler.advance(FindScan::pause);
    EXPECT_EQ(held.jobs.size(), 1U);
    held.finishAll();

    // An empty pending find is taken and ignored; shown then scans the query at once.
    model->setPendingFind(std::string());
    test::SignalCount focus(scan.get(), &FindScan::focusRequested);
    scan->shown();
    EXPECT_EQ(focus.count(), 1);
    EXPECT_FALSE(model->pendingFind());
    EXPECT_EQ(held.jobs.size(), 1U);
}

TEST_F(FindScanTest, ClearingTheFieldEmptiesEverythingAtOnce)
{
    search("dinner");
    session.setQuery("din");  // a scan waits in its pause
    session.setQuery("");
    EXPECT_TRUE(scan->matches().empty());
    EXPECT_EQ(scan->matchCounter(), "");
    home.scheduler.advance(FindScan::pause);
    EXPECT_TRUE(held.jobs.empty()) << "the waiting scan was cancelled";
}

TEST_F(FindScanTest, NoRenderResultIsAnEmptyText)
{
    model->setRenderedResult(nullptr);
    search("dinner");
    EXPECT_EQ(scan->matchCounter(), "No matches");
}

TEST_F(FindScanTest, APendingFindWaitsForTheRender)
{
    // Opening a conversation from a message hit: its render result comes later.
    model->setRenderedResult(nullptr);
    model->setPendingFind(std::string("station"));
    scan->shown();
    EXPECT_TRUE(model->pendingFind()) << "nothing to search yet";
    render(u"see you at the station station");
    model->setRenderEpoch(model->renderEpoch() + 1);
    EXPECT_FALSE(model->pendingFind());
    EXPECT_EQ(session.query(), "station");
    home.scheduler.advance(FindScan::pause);
    held.finishAll();
    EXPECT_EQ(scan->matchCounter(), "1 of 2");
    // The seed came with a row the user rests on elsewhere (the sidebar's list): its result is
    // shown, not spoken over the row the user is hearing.
    EXPECT_TRUE(spoken.empty()) << spoken.front();
    EXPECT_EQ(target(), (TextRange{15, 7})) << "the match is shown all the same";
    // A step through the matches is the user's own: it is spoken.
    scan->step(true);
    ASSERT_EQ(spoken.size(), 1U);
    EXPECT_TRUE(spoken.back().starts_with("2 of 2")) << spoken.back();
    // So is a search the user types.
    search("see");
    ASSERT_EQ(spoken.size(), 2U);
    EXPECT_TRUE(spoken.back().starts_with("1 of 1")) << spoken.back();
}

TEST(FindScanLine, TheLineOfAMatchIsWhatIsSpokenWithItsPosition)
{
    const std::u16string text = u"# Messages with Ann\n\n09:41 Ann: dinner at six?\n  09:42 Me:\tyes, dinner \r\nDinner";
    struct Case {
        TextRange match;
        std::string line;
    };
    const Case cases[] = {
        {{0, 1}, "# Messages with Ann"},              // the first line
        {{20, 0}, ""},                                // an empty line says nothing more
        {{32, 6}, "09:41 Ann: dinner at six?"},       // inside a line
        {{21, 5}, "09:41 Ann: dinner at six?"},       // at the start of a line
        {{64, 6}, "09:42 Me:\tyes, dinner"},          // trimmed around, tabs inside kept
        {{73, 6}, "Dinner"},                          // the last line, with no break after it
        {{500, 3}, ""},                               // past the end: nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindScan::lineOf(text, c.match), c.line) << c.match.location;
        EXPECT_EQ(FindScan::spokenMatch(1, 4, text, c.match), c.line.empty() ? "2 of 4" : "2 of 4, " + c.line)
            << c.match.location;
    }
}

TEST_F(FindScanTest, EachMoveSpeaksTheLineOfItsMatch)
{
    render(u"09:41 Ann: dinner at six?\n09:42 Me: yes\n09:43 Ann: DINNER it is");
    search("dinner");
    ASSERT_EQ(scan->matches().size(), 2U);
    scan->step(true);
    scan->step(true);
    EXPECT_EQ(spoken, (std::vector<std::string>{"1 of 2, 09:41 Ann: dinner at six?", "2 of 2, 09:43 Ann: DINNER it is",
                                                "1 of 2, 09:41 Ann: dinner at six?"}));
}

// The bar opened again over the last query shows its matches without speaking them: the field
// is heard with that query, and the next notice is of what the user does there, the new word
// typed over it or a step through the old one's matches.
TEST_F(FindScanTest, OpenedAgainTheLastQuerysMatchesShowUnspoken)
{
    search("dinner");
    ASSERT_EQ(spoken, std::vector<std::string>{"1 of 3" + line});
    spoken.clear();

    scan->shown();
    held.finishAll();
    EXPECT_EQ(scan->matchCounter(), "1 of 3") << "the matches show";
    EXPECT_TRUE(spoken.empty()) << "and are not spoken";

    scan->step(true);
    EXPECT_EQ(spoken, std::vector<std::string>{"2 of 3" + line});
    spoken.clear();
    search("six");
    EXPECT_EQ(spoken, std::vector<std::string>{"1 of 1" + line}) << "a new word typed is heard";
}
