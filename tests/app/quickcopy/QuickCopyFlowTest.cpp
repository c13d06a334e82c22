/*
 * Drives the quick copy flow over a ready model with a clock, clipboard and scheduler the tests
 * control, and checks when it searches, selects, copies, closes or hands off. A showing starts
 * with begin and finishes with end; in between the tests type, move the highlight and submit, then
 * stop the clock just before and just after a delay ends. The flow reports through hooks that
 * write into fixture fields, so the tests read its effects from those fields, the phase, the
 * clipboard and the model's selection. Whether the row copied is a clean or a flagged one decides
 * if a copy runs straight through or stops for a second Return.
 */
#include "app/quickcopy/QuickCopyFlow.h"

#include "app/support/AppTestSupport.h"

#include "ostrelkit/fit/FoundSentence.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using Phase = QuickCopyPhase;

class QuickCopyFlowTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        // A fatal assertion only leaves the function it stands in, so a failed base setup has to
        // be noticed here before the model is dereferenced.
        if (HasFatalFailure())
            return;
        // One more than the five rows a list holds, so a list of maxHits rows shows the cap at
        // work and not a short home.
        ASSERT_GE(model->conversations().size(), 6u);
        flow = std::make_unique<QuickCopyFlow>(*model, QuickCopyFlow::Hooks{
                                                           .close = [this] { ++closes; },
                                                           .openMain = [this](bool timeline) { handOffs.push_back(timeline); },
                                                           .announce = [this](const std::string& text) { spoken.push_back(text); },
                                                           .reduceMotion = [this] { return reduceMotion; },
                                                           .copies = copies,
                                                       });
        // Among the first five rows, one with flagged items and one without.
        for (size_t index = 0; index < QuickCopyFlow::maxHits; ++index) {
            // The found items belong to the selected conversation, so each row is selected and
            // settled before they are read. A later row overwrites an earlier one: each index ends
            // as the last row of its kind.
            model->select(idAt(index));
            home.settle();
            (model->detectedSecrets().empty() ? clean : flagged) = index;
        }
        ASSERT_TRUE(clean && flagged) << "the generated home has both";
        // Tests that begin a showing without selecting anything rely on this clean row being open,
        // since their copy then meets no flagged stop.
        model->select(idAt(*clean));
        home.settle();
        model->beginQuickCopy();
    }

    // Lets the model work and the clock run, a poll at a time.
    void run(std::chrono::milliseconds by) { home.advance(by, 20ms); }
    const std::string& idAt(size_t index) const { return model->conversations().at(index).id; }

    // Shared with the flow, so a test can put its own jobs in the same queue and hold it busy.
    std::shared_ptr<CopyQueue> copies = std::make_shared<CopyQueue>();
    std::unique_ptr<QuickCopyFlow> flow;
    int closes = 0;
    // One entry for each hand-off to the main window, holding the hook's timeline argument.
    std::vector<bool> handOffs;
    std::vector<std::string> spoken;
    // The hook reads this when it is called, so a test may change it after the flow was built.
    bool reduceMotion = false;
    std::optional<size_t> clean;
    std::optional<size_t> flagged;
};

TEST_F(QuickCopyFlowTest, AShowingListsFiveAndHighlightsTheOpenConversation)
{
    // Row 3 is neither the first nor the last, so a highlight of 3 can only come from the open
    // conversation.
    model->select(idAt(3));
    home.settle();
    flow->begin("   ");
    ASSERT_EQ(flow->hits().size(), QuickCopyFlow::maxHits) << "only spaces: the list as an empty query gives it";
    EXPECT_EQ(flow->hits()[0].id, idAt(0));
    EXPECT_EQ(flow->highlight(), 3);
    EXPECT_TRUE(flow->ready());
    run(400ms);
    EXPECT_EQ(model->selectedID(), idAt(3)) << "nothing new is selected";

    // With nothing selected the highlight falls back to row 0, which then has to rest before it is
    // selected: nothing at 170 ms, taken over by 190 ms.
    model->select(std::nullopt);
    flow->begin("");
    EXPECT_EQ(flow->highlight(), 0) << "the open conversation is not listed";
    run(170ms);
    EXPECT_FALSE(model->selectedID());
    run(20ms);
    EXPECT_EQ(model->selectedID(), idAt(0)) << "the first hit is taken over 180 ms later";
}

TEST_F(QuickCopyFlowTest, TypingSearchesOnceForTheFinalTextAndClearingAtOnce)
{
    flow->begin("");
    const std::string name = model->conversations().at(2).displayName;
    ASSERT_GE(name.size(), 3u);
    flow->setQuery(name.substr(0, 1));
    // Each key restarts the delay. At the check below 80 ms have passed since the first key,
    // enough for its search to have run had the second key not put it off.
    run(40ms);
    flow->setQuery(name.substr(0, 2));
    run(40ms);
    flow->setQuery(name);
    EXPECT_EQ(flow->debounced(), "") << "no search ran while typing";
    run(80ms);
    EXPECT_EQ(flow->debounced(), name);
    ASSERT_FALSE(flow->hits().empty());
    EXPECT_EQ(flow->highlight(), 0);

    // No time passes between this call and the checks: clearing skips the delay and brings the
    // full list back in the same call.
    flow->setQuery("");
    EXPECT_EQ(flow->debounced(), "");
    EXPECT_EQ(flow->hits().size(), QuickCopyFlow::maxHits);
}

TEST_F(QuickCopyFlowTest, SearchesRunInTheBackgroundAndOnlyTheNewestOfTheShowingIsListed)
{
    const auto idsOf = [](const std::vector<ConversationSearch::Hit>& hits) {
        std::vector<std::string> ids;
        for (const ConversationSearch::Hit& hit : hits)
            ids.push_back(hit.conversation.id);
        return ids;
    };
    // The reference answer: the same search run in place over the model's current data, cut to the
    // rows a list can show. An empty index stands in while the model has none.
    const auto expected = [&](const std::string& query) {
        static const ConversationSearch::OrderedIndex none;
        const auto& index = model->contentIndex();
        auto hits = ConversationSearch::run(query, model->conversations(), index ? *index : none);
        hits.resize(std::min(hits.size(), QuickCopyFlow::maxHits));
        return idsOf(hits);
    };
    const std::string first = model->conversations().at(2).displayName;
    const std::string second = model->conversations().at(4).displayName;
    // If both names gave the same list, the checks below could not tell which search was listed.
    ASSERT_NE(expected(first), expected(second)) << first << " / " << second;

    flow->begin("");
    const std::vector<std::string> everyone = idsOf(flow->hits());
    // Two searches start before either result is handed back.
    flow->setQuery(first);
    // Only the scheduler moves here. That ends the typing delay and starts the search, but its
    // result is not handed back until home settles.
    home.scheduler.advance(80ms);
    EXPECT_TRUE(flow->searching());
    EXPECT_EQ(idsOf(flow->hits()), everyone) << "the list stays until the hits arrive";
    EXPECT_EQ(flow->debounced(), "");
    flow->setQuery(second);
    home.scheduler.advance(80ms);
    home.settle();
    EXPECT_FALSE(flow->searching());
    EXPECT_EQ(flow->debounced(), second) << "the older result was dropped";
    EXPECT_EQ(idsOf(flow->hits()), expected(second));

    // A search still running when the showing ends lists nothing in the next one.
    flow->setQuery(first);
    home.scheduler.advance(80ms);
    // The search for the first name has started but not returned, so its result arrives during the
    // next showing and must not replace that list.
    flow->end();
    flow->begin("");
    home.settle();
    EXPECT_EQ(flow->debounced(), "");
    EXPECT_EQ(idsOf(flow->hits()), everyone);

    // A typed seed is searched in the background too, and its hits get the open conversation.
    model->select(expected(second).back());
    home.settle();
    flow->end();
    flow->begin(second);
    EXPECT_TRUE(flow->searching());
    home.settle();
    EXPECT_EQ(idsOf(flow->hits()), expected(second));
    // The last expected hit was opened above, so the highlight is its index: with five hits, row
    // 4.
    EXPECT_EQ(flow->highlight(), static_cast<int>(expected(second).size()) - 1);
}

TEST_F(QuickCopyFlowTest, ArrowsWrapAndTheSelectionFollowsOnlyWhereTheHighlightRests)
{
    model->select(idAt(0));
    home.settle();
    flow->begin("");
    flow->move(-1);
    EXPECT_EQ(flow->highlight(), 4) << "up from the first row reaches the last";
    flow->move(1);
    EXPECT_EQ(flow->highlight(), 0);
    // Row 1 is held for 100 ms, then row 2 for 100 ms: 200 ms in all, yet neither has rested 180
    // ms. The next 100 ms bring row 2 to 200 ms, and row 1 is never selected.
    flow->move(1);
    run(100ms);
    flow->move(1);
    run(100ms);
    EXPECT_EQ(model->selectedID(), idAt(0)) << "no row rested 180 ms";
    run(100ms);
    EXPECT_EQ(model->selectedID(), idAt(2));

    flow->setQuery("zzzzqqqq no one is called this");
    run(100ms);
    ASSERT_TRUE(flow->hits().empty());
    // With no rows the highlight index still reads 0, so the null pointer, not the index, tells
    // that nothing is highlighted.
    flow->move(1);
    EXPECT_EQ(flow->highlight(), 0);
    EXPECT_EQ(flow->highlighted(), nullptr);
}

TEST_F(QuickCopyFlowTest, ReturnOnARowNotYetTakenOverSelectsWaitsAndCopiesThenCloses)
{
    // The flagged conversation is open while the clean one is highlighted. A copy that did not
    // wait for the new selection would meet the flagged items.
    model->select(idAt(*flagged));
    home.settle();
    flow->begin("");
    flow->setHighlight(static_cast<int>(*clean));
    flow->submit();
    EXPECT_EQ(model->selectedID(), idAt(*clean)) << "selected at once, not 180 ms later";
    EXPECT_EQ(flow->phase(), Phase::working);
    flow->submit();  // a second Return while the copy runs
    home.settle();
    ASSERT_EQ(flow->phase(), Phase::copied) << "a keyboard copy lands at once, as the page comes";
    EXPECT_EQ(home.clipboard.writes, 1);
    EXPECT_EQ(home.clipboard.readText(), model->payloadText());
    // Without this, an empty clipboard and an empty payload would pass as equal.
    EXPECT_FALSE(model->payloadText().empty());
    EXPECT_EQ(flow->drops(), 0);
    run(1080ms);
    EXPECT_EQ(closes, 0);
    run(20ms);
    EXPECT_EQ(closes, 1) << "the panel closes 1.1 s after landing";
}

TEST_F(QuickCopyFlowTest, APanelCopyTakesItsTurnInTheQueueItSharesWithOtherCopies)
{
    // Open and highlighted rows differ on purpose: the selection moves to the clean row only when
    // the panel's copy gets its turn, so it shows whether the copy has begun.
    const auto openFlagged = [&] {
        model->select(idAt(*flagged));
        home.settle();
        flow->begin("");
        flow->setHighlight(static_cast<int>(*clean));
    };
    // Another copy (the command line's) runs: Return waits for it, selecting nothing meanwhile.
    CopyQueue::Done other;
    // The job keeps its Done instead of calling it, so the queue stays busy until the test calls
    // other().
    copies->enqueue([&](CopyQueue::Done done) { other = std::move(done); });
    openFlagged();
    flow->submit();
    EXPECT_EQ(flow->phase(), Phase::working);
    // Far longer than the 180 ms rest, so a waiting copy also holds back the usual take-over of
    // the highlighted row.
    run(2000ms);
    EXPECT_EQ(flow->phase(), Phase::working) << "still waiting for its turn";
    EXPECT_EQ(home.clipboard.writes, 0);
    EXPECT_EQ(model->selectedID(), idAt(*flagged));
    other();
    run(200ms);
    ASSERT_EQ(flow->phase(), Phase::copied);
    EXPECT_EQ(model->selectedID(), idAt(*clean));
    EXPECT_EQ(home.clipboard.writes, 1);
    EXPECT_FALSE(copies->busy());

    // The panel's copy waiting for the model holds the queue: the next copy runs after it.
    openFlagged();
    flow->submit();
    // Empty until the next job runs, which keeps "has not run" apart from "ran with no writes".
    std::optional<int> writesWhenNextRan;
    copies->enqueue([&](CopyQueue::Done done) {
        writesWhenNextRan = home.clipboard.writes;
        done();
    });
    EXPECT_FALSE(writesWhenNextRan);
    run(200ms);
    ASSERT_EQ(flow->phase(), Phase::copied);
    EXPECT_EQ(writesWhenNextRan, 2) << "the next copy ran after the panel's had copied";

    // A showing that ends while its copy waits copies nothing and lets the queue move on.
    copies->enqueue([&](CopyQueue::Done done) { other = std::move(done); });
    openFlagged();
    flow->submit();
    // The job is still in the queue when the showing ends. When its turn comes it has to finish
    // without copying, or the queue would stay busy; the writes stay at the two made above.
    flow->end();
    other();
    run(2000ms);
    EXPECT_FALSE(copies->busy());
    EXPECT_EQ(home.clipboard.writes, 2);
    EXPECT_EQ(model->selectedID(), idAt(*flagged));
}

TEST_F(QuickCopyFlowTest, AMouseCopyPlaysTheDropAndLandsLaterUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        reduceMotion = reduced;
        flow->begin("");
        home.settle();
        // False marks a copy not made from the keyboard. It lands between 40 and 420 ms, leaving
        // time for the drop, but within 40 ms when motion is reduced.
        flow->commit(false);
        run(40ms);
        EXPECT_EQ(flow->phase(), reduced ? Phase::copied : Phase::working) << reduced;
        EXPECT_EQ(flow->drops(), 1) << reduced;
        run(380ms);
        EXPECT_EQ(flow->phase(), Phase::copied) << reduced;
    }
}

TEST_F(QuickCopyFlowTest, AShowingEndedMidCopyLeavesTheClipboardAndTheNextShowingAlone)
{
    flow->begin("");
    // Any row but the open one, so the copy has to wait for the model and is still under way when
    // the showing ends.
    flow->setHighlight(*clean == 0 ? 1 : 0);
    flow->submit();
    flow->end();  // Escape while the model reads
    model->endQuickCopy(true);
    run(1500ms);
    EXPECT_EQ(home.clipboard.writes, 0) << "nothing is copied after the showing ended";
    EXPECT_EQ(model->selectedID(), idAt(*clean));

    // A copy that landed: its close does not reach the next showing.
    model->beginQuickCopy();
    flow->begin("");
    home.settle();
    flow->submit();
    run(100ms);
    ASSERT_EQ(flow->phase(), Phase::copied);
    flow->end();
    flow->begin("");
    // Longer than the 1.1 s after which a landed copy closes the panel, so a close left over from
    // the ended showing would be counted here.
    run(1500ms);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(flow->phase(), Phase::idle);

    // A highlight left 100 ms before the panel went: no selection lands behind the main window.
    flow->move(1);
    // The row has rested 100 of its 180 ms when the showing ends; the 300 ms that follow would
    // complete the rest if it were still counting.
    run(100ms);
    flow->end();
    run(300ms);
    EXPECT_EQ(model->selectedID(), idAt(*clean));
}

TEST_F(QuickCopyFlowTest, FlaggedItemsAreRedactedAndCopiedOnReturn)
{
    model->select(idAt(*flagged));
    home.settle();
    flow->begin("");
    flow->submit();
    run(100ms);
    ASSERT_EQ(flow->phase(), Phase::flagged);
    ASSERT_FALSE(spoken.empty());
    ASSERT_TRUE(model->renderedResult());
    // The sentence is rebuilt from the marks on the page. If they gave none, the "-" would not
    // match what was spoken and the test would fail.
    EXPECT_EQ(spoken.back(), foundSentence(model->renderedResult()->highlightMarks()).value_or("-"));
    EXPECT_EQ(home.clipboard.writes, 0);

    // The second Return is the consent: the first wrote nothing, and only this one moves on to the
    // copy.
    flow->submit();
    EXPECT_EQ(flow->phase(), Phase::working);
    run(500ms);
    EXPECT_EQ(flow->phase(), Phase::copied);
    EXPECT_EQ(home.clipboard.readText(), model->payloadText());
    // Redaction may show in either of two ways: no items are detected any more, or the gate counts
    // no flags in the transcript.
    EXPECT_TRUE(model->detectedSecrets().empty() || model->outputGate(OutputGate::Verb::quickCopy()).transcriptFlags == 0);
}

TEST_F(QuickCopyFlowTest, ACopyIsDroppedWhenTheModelLeavesTheHighlightedConversation)
{
    flow->begin("");
    home.settle();
    model->setIsRenderingTranscript(true);  // keeps the wait going
    flow->commit(true);
    flow->move(1);
    run(200ms);  // the new highlight is taken over while the copy waits
    // The wait could now finish, but the selection has moved to another row, so the copy that was
    // asked for is given up and not made from the wrong conversation.
    model->setIsRenderingTranscript(false);
    run(3000ms);
    EXPECT_EQ(home.clipboard.writes, 0);
    EXPECT_EQ(flow->phase(), Phase::idle);
}

TEST_F(QuickCopyFlowTest, EachGateDecisionMovesThePhaseAndHandsOffWhenThePanelCannotFinish)
{
    flow->begin("");
    home.settle();
    // Decisions are passed in directly, so each outcome is checked without bringing the model into
    // the state that causes it.
    flow->show(OutputGate::Decision::warn(2), true);
    EXPECT_EQ(flow->phase(), Phase::flagged);
    ASSERT_FALSE(spoken.empty());
    flow->show(OutputGate::Decision::notReady(), true);
    EXPECT_EQ(flow->phase(), Phase::notReady);
    EXPECT_EQ(spoken.back(), "Still getting it ready. Press Return to try again.");
    EXPECT_TRUE(handOffs.empty());
    flow->show(OutputGate::Decision::blocked(OutputGate::Block::because("Too long.")), true);
    EXPECT_EQ(flow->phase(), Phase::idle);
    // Exactly one hand-off, with timeline false: the braces hold one element, and the two earlier
    // decisions added none.
    EXPECT_EQ(handOffs, std::vector<bool>{false});
}

TEST_F(QuickCopyFlowTest, AnEmptyRangeIsHandedToTheMainWindow)
{
    flow->begin("");
    home.settle();
    const DateRange span = *model->recordsSpan();
    // From 20 to 10 days before the first record, in seconds, so no record can fall within the
    // range.
    model->setCustomRange(Date{span.lower.unixSeconds - 20 * 86400.0}, Date{span.lower.unixSeconds - 10 * 86400.0});
    model->recompute();
    home.settle();
    flow->submit();
    run(200ms);
    EXPECT_EQ(home.clipboard.writes, 0);
    EXPECT_EQ(handOffs, std::vector<bool>{false});
    EXPECT_EQ(flow->phase(), Phase::idle);
}

TEST_F(QuickCopyFlowTest, APayloadStillPreparingAfterTheWaitAsksForReturnAgain)
{
    flow->begin("");
    home.settle();
    model->setIsRenderingTranscript(true);
    flow->submit();
    // 11.9 s is still within the wait and 12.1 s is past it, so these two steps enclose the limit.
    run(11900ms);
    EXPECT_EQ(flow->phase(), Phase::working);
    run(200ms);
    EXPECT_EQ(flow->phase(), Phase::notReady);
    EXPECT_EQ(home.clipboard.writes, 0);
}

TEST_F(QuickCopyFlowTest, ARangeOrAIChangeReturnsToIdleAndTheRangeKeysActOnce)
{
    flow->begin("");
    home.settle();
    flow->show(OutputGate::Decision::warn(1), true);
    ASSERT_EQ(flow->phase(), Phase::flagged);
    flow->choosePreset(DatePreset::year);
    EXPECT_EQ(flow->phase(), Phase::idle);
    // Choosing the same preset again must not render again, so the count is taken after the first
    // choice.
    const int renders = model->renderCount();
    flow->choosePreset(DatePreset::year);
    EXPECT_EQ(model->renderCount(), renders) << "the same range again changes nothing";

    flow->show(OutputGate::Decision::warn(1), true);
    // The index of a target that is not the current one: 1 if the first is current, else 0.
    const size_t other = model->catalog().targets.front().id == model->target().id ? 1 : 0;
    flow->chooseTarget(other);
    EXPECT_EQ(model->target().id, model->catalog().targets[other].id);
    EXPECT_EQ(flow->phase(), Phase::idle);
    // An index past the end of the catalog is ignored and the target stays.
    flow->chooseTarget(99);
    EXPECT_EQ(model->target().id, model->catalog().targets[other].id);
}

TEST_F(QuickCopyFlowTest, AClipboardThatDidNotTakeTheCopyDoesNotLand)
{
    // The write is attempted but does not take. The flow must then go back to idle and say
    // something, and not report a copy.
    home.clipboard.takesWrites = false;
    flow->begin("");
    home.settle();

    flow->submit();
    run(200ms);
    EXPECT_EQ(flow->phase(), Phase::idle);
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(spoken.empty());
}

}  // namespace
}  // namespace ostrel::test
