/*
 * Drives a find bar through its key presses and buttons and checks the effect on the session, the
 * counter and the model. The fixture builds the bar on a model with one rendered line and on a
 * session of its own. Search jobs run inline, so the pause after a query change is the one wait
 * left, and a test passes it by advancing the fixture's scheduler. After that the result can be
 * read on the next line.
 */
#include "app/page/FindBar.h"

#include "app/page/FindSession.h"
#include "app/page/SearchTextField.h"
#include "app/support/AppTestSupport.h"

#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// Keys typed into the bar reach the session and its scan; the search runs as it is asked.
class FindBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = home.makeModel();
        // The text holds "dinner" three times in different capitals and "six" once, which gives
        // the counts the tests expect, such as "1 of 3".
        model->setRenderedResult(std::make_shared<const Transcript::RenderResult>(
            Transcript::RenderResult(u"Dinner at six? dinner, yes. DINNER.", {}, {}, {}, {})));
        // Both halves of the runner call what they are given before returning, so a search and the
        // handing back of its result are over once the scheduler has started it.
        FindScan::Runner runner{[](std::function<void()> job) { job(); }, [](std::function<void()> apply) { apply(); }};
        bar = std::make_unique<FindBar>(*model, session, FindScan::Services{home.scheduler, std::move(runner), {}},
                                        [this] { ++closed; });
    }

    // Finds a button by its exact accessible name, searching nested children too, and gives null
    // when none has it. A reworded name therefore fails the tests that look it up.
    QAbstractButton* button(const char* accessibleName) const
    {
        for (auto* candidate : bar->findChildren<QAbstractButton*>())
            if (candidate->accessibleName() == QLatin1String(accessibleName))
                return candidate;
        return nullptr;
    }

    test::ModelHome home;
    std::unique_ptr<AppModel> model;
    FindSession session;
    // Declared after the model, the session and the scheduler's home, so it is destroyed before
    // the objects it was built on.
    std::unique_ptr<FindBar> bar;
    int closed = 0;
};

}  // namespace

TEST_F(FindBarTest, TypingReturnAndShiftReturn)
{
    QTest::keyClicks(bar->field(), QStringLiteral("dinner"));
    EXPECT_EQ(session.query(), "dinner");
    // The query reaches the session with the keys, but its search waits out the pause; without
    // this advance the counter would have no matches to count.
    home.scheduler.advance(FindScan::pause);
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("1 of 3"));
    EXPECT_TRUE(bar->nextButton()->isEnabled());

    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("2 of 3"));
    // From match 2 the first Shift-Return goes back to 1, and the second wraps round to 3.
    QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("3 of 3"));
    EXPECT_EQ(bar->field()->text(), QStringLiteral("dinner")) << "the keys never edit the query";
    bar->previousButton()->click();
    EXPECT_EQ(bar->counter()->text(), QStringLiteral("2 of 3"));
}

TEST_F(FindBarTest, ClearingHidesTheCounterAndDisablesTheStepper)
{
    // Set on the session instead of typed, to check the path from session to field.
    session.setQuery("six");
    EXPECT_EQ(bar->field()->text(), QStringLiteral("six")) << "the field follows the session";
    home.scheduler.advance(FindScan::pause);
    QAbstractButton* clear = button("Clear search");
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isHidden());
    clear->click();
    // The scheduler is not advanced after the click, so clearing has to take effect without the
    // pause.
    EXPECT_EQ(session.query(), "");
    EXPECT_TRUE(bar->counter()->isHidden());
    EXPECT_TRUE(clear->isHidden());
    EXPECT_FALSE(bar->previousButton()->isEnabled());
    EXPECT_FALSE(bar->nextButton()->isEnabled());
    QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(bar->scan().matches().empty()) << "Shift-Return does nothing without matches";
}

TEST_F(FindBarTest, ControlsCarryTheirSpokenNames)
{
    EXPECT_EQ(bar->field()->accessibleName(), QStringLiteral("Find in transcript"));
    EXPECT_EQ(bar->field()->placeholderText(), QStringLiteral("Find in transcript"));
    for (const char* name : {"Previous match", "Next match", "Clear search", "Close find bar",
                             "Transcript settings. Choose what's included.",
                             "Sensitive-data settings. Choose what's flagged or auto-removed."})
        EXPECT_NE(button(name), nullptr) << name;
    button("Close find bar")->click();
    EXPECT_EQ(closed, 1);
    button("Sensitive-data settings. Choose what's flagged or auto-removed.")->click();
    EXPECT_EQ(model->settingsRequest(), SettingsTab::sensitiveData);
}
