/*
 * Drives the header's fold state through tables of steps and checks the flags after each one.
 * Steps share one chrome, so each row starts from the state, scroll position and travel the rows
 * above left behind; moving or removing a row changes what later rows test. One table covers
 * scrolling thresholds, another the folds forced by a cramped page. A separate test counts change
 * signals and feeds in steps too small to count as scrolling.
 */
#include "app/page/PageChrome.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <string>

using namespace ostrel;

namespace {

struct State {
    bool compact;
    bool foldedByUser;
    bool timelineExpanded;
};

// Text for failure messages; the flags print as 1 or 0.
std::string describe(const PageChrome& chrome)
{
    return "compact " + std::to_string(chrome.compact()) + ", folded by user " + std::to_string(chrome.foldedByUser()) +
           ", timeline " + std::to_string(chrome.timelineExpanded()) + ", travel " + std::to_string(chrome.travel()) +
           ", lastY " + std::to_string(chrome.lastY());
}

// An operation on the chrome and the state after it; the travel is checked where it is given.
struct ChromeStep {
    const char* what;
    std::function<void(PageChrome&)> act;
    bool compact;
    bool foldedByUser;
    bool timelineExpanded;
    // Rows that leave this out get an empty optional, and the travel is then not checked.
    std::optional<double> travel;
};

// `y` is the absolute scroll position, not a distance; the chrome works out the distance from its
// last position. It is captured by value because the step runs after this function has returned.
std::function<void(PageChrome&)> scrollChromeTo(double y)
{
    return [y](PageChrome& c) { c.scrolled(y); };
}

// Takes the chrome through `steps` in order, checking the state after each.
void walkChrome(PageChrome& chrome, std::span<const ChromeStep> steps)
{
    for (const ChromeStep& step : steps) {
        step.act(chrome);
        // Built after the operation ran, so a failure shows the state reached rather than the one
        // before it.
        SCOPED_TRACE(std::string(step.what) + ": " + describe(chrome));
        EXPECT_EQ(chrome.compact(), step.compact);
        EXPECT_EQ(chrome.foldedByUser(), step.foldedByUser);
        EXPECT_EQ(chrome.timelineExpanded(), step.timelineExpanded);
        if (step.travel)
            EXPECT_DOUBLE_EQ(chrome.travel(), *step.travel);
    }
}

}  // namespace

// Travel adds up while the direction holds and starts over when it turns: 530 to 510 gives -20,
// not 10. Folding needs more than 28 points down and unfolding more than 90 up, so 420 to 448
// stays open while 449 folds, and -90 stays folded while -110 opens.
TEST(PageChrome, ScrollSequence)
{
    // One sequence through the machine's edges.
    const auto scroll = scrollChromeTo;
    // Being near the top is decided before the jump rule: 449 to 39 is over 300 points, yet it
    // unfolds. During a user fold the travel stays 0 but the position is still followed, so after
    // 200 the step to 250 counts as 50. A held move also sets the position without travel: held at
    // 100, then scrolled to 80, gives -20.
    const ChromeStep steps[] = {
        {"a jump over 300 points is not scrolling", scroll(500), false, false, false, 0},
        {"then 30 points down folds", scroll(530), true, false, false, 30},
        {"a step of half a point is ignored", scroll(530.5), true, false, false, 30},
        {"and so is the way back", scroll(530), true, false, false, 30},
        {"up 20 changes direction", scroll(510), true, false, false, -20},
        {"up 20", scroll(490), true, false, false, -40},
        {"up 20", scroll(470), true, false, false, -60},
        {"up 20", scroll(450), true, false, false, -80},
        {"up 10: exactly -90 does not unfold", scroll(440), true, false, false, -90},
        {"up 20 unfolds", scroll(420), false, false, false, -110},
        {"down 28 exactly does not fold", scroll(448), false, false, false, 28},
        {"open the timeline", [](PageChrome& c) { c.setTimelineExpanded(true); }, false, false, true, 28},
        {"one more point folds and closes the panel", scroll(449), true, false, false, 29},
        {"near the top unfolds at once", scroll(39), false, false, false, 0},
        {"y of exactly 40 is not near the top", scroll(40), false, false, false, 1},
        {"the collapse button", [](PageChrome& c) { c.fold(); }, true, true, false, 0},
        {"scrolling to the top keeps a user fold", scroll(0), true, true, false, 0},
        {"scrolling far keeps it too", scroll(200), true, true, false, 0},
        {"unfolding clears the user fold", [](PageChrome& c) { c.setCompact(false); }, false, false, false, 0},
        {"then scrolling folds again", scroll(250), true, false, false, 50},
        {"the page moving itself 150 up to hold its target is no travel", [](PageChrome& c) { c.held(100); },
         true, false, false, 0},
        {"the reader's next step counts from where it went", scroll(80), true, false, false, -20},
        {"and it moving itself near the top keeps the fold", [](PageChrome& c) { c.held(10); }, true, false, false, 0},
        {"reset", [](PageChrome& c) { c.reset(); }, false, false, false, 0},
    };
    PageChrome chrome;
    chrome.setRatio(1.7);
    walkChrome(chrome, steps);
    // The last row before the reset held the page at 10, so 0 here shows that the reset clears the
    // position as well.
    EXPECT_DOUBLE_EQ(chrome.lastY(), 0);
    EXPECT_DOUBLE_EQ(chrome.ratio(), 1.7) << "reset keeps the ratio";
}

// The first step is measured from position 0, so 120 is a real scroll: past the 28 that folds and
// below the 300 that counts as a jump.
TEST(PageChrome, FreshInstanceFoldsOnAFirstLongStepAndNotifiesOnlyChanges)
{
    PageChrome chrome;
    int compactChanges = 0;
    QObject::connect(&chrome, &PageChrome::compactChanged, [&] { ++compactChanges; });
    chrome.scrolled(120);
    EXPECT_TRUE(chrome.compact());
    chrome.scrolled(200);  // folding again changes nothing
    chrome.setCompact(true);
    EXPECT_EQ(compactChanges, 1);
    // Unfolding a full header clears the user's fold and starts nothing.
    chrome.setCompact(false);
    // The header is already open, so this second call must not signal; the count goes from 1 to 2
    // for the pair.
    chrome.setCompact(false);
    EXPECT_EQ(compactChanges, 2);
    // setCompact(false) never opens the panel.
    EXPECT_FALSE(chrome.timelineExpanded());
    // Many tiny steps never fold.
    for (int i = 0; i < 400; ++i)
        chrome.scrolled(200 + i * 0.5);
    // The loop covers 199.5 points in steps of at most half a point. Ignored steps must still move
    // the last position, or the distance would build up and fold the header.
    EXPECT_FALSE(chrome.compact());
}

// A fold forced by lack of room and one made by the reader show the same flags, yet room coming
// back undoes only the first. The chrome therefore has to remember which of the two it was.
TEST(PageChrome, ACrampedPageKeepsTheHeaderInItsLineUntilTheReaderOrTheRoomUnfoldsIt)
{
    const auto scroll = scrollChromeTo;
    const auto cramped = [](bool value) { return [value](PageChrome& c) { c.setCramped(value); }; };
    // Being told again that the page is cramped must not refold a header the reader opened; only a
    // change to cramped does. A reset follows the room: folded on a cramped page, full on a roomy
    // one, even after the reader's own fold.
    const ChromeStep steps[] = {
        {"open the panel on a roomy page", [](PageChrome& c) { c.setTimelineExpanded(true); }, false, false, true},
        {"the page becomes cramped: the header folds and the panel closes", cramped(true), true, true, false},
        {"saying so again changes nothing", cramped(true), true, true, false},
        {"scrolling to the top keeps the fold", scroll(0), true, true, false},
        {"scrolling down keeps it too", scroll(120), true, true, false},
        {"another conversation opens folded", [](PageChrome& c) { c.reset(); }, true, true, false},
        {"room again unfolds it", cramped(false), false, false, false},
        {"cramped again folds it", cramped(true), true, true, false},
        {"the reader unfolds it", [](PageChrome& c) { c.setCompact(false); }, false, false, false},
        {"it stays unfolded while the page stays cramped", cramped(true), false, false, false},
        {"the reader scrolls down: it folds as ever", scroll(200), true, false, false},
        {"and near the top it unfolds as ever", scroll(10), false, false, false},
        {"the timeline shown unfolds it", [](PageChrome& c) {
             // The scroll to 10 has already opened the header, so the timeline is the only flag
             // this row changes.
             c.setCompact(false);
             c.setTimelineExpanded(true);
         }, false, false, true},
        {"its Done folds it again for the room", [](PageChrome& c) { c.setTimelineExpanded(false); }, true, true, false},
        {"the reader unfolds it once more", [](PageChrome& c) { c.setCompact(false); }, false, false, false},
        {"the reader's own fold", [](PageChrome& c) { c.fold(); }, true, true, false},
        {"room again keeps the reader's fold", cramped(false), true, true, false},
        {"a reset on a roomy page is the full header", [](PageChrome& c) { c.reset(); }, false, false, false},
        {"the timeline shown and closed on a roomy page keeps the full header", [](PageChrome& c) {
             // Counterpart of the Done row above: closing the timeline folds the header only while
             // the page is cramped.
             c.setTimelineExpanded(true);
             c.setTimelineExpanded(false);
         }, false, false, false},
    };
    PageChrome chrome;
    walkChrome(chrome, steps);
}
