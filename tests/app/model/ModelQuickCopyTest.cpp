/*
 * Checks that Quick Copy borrows the main window's conversation and date scope and gives them
 * back. beginQuickCopy() keeps the current place; endQuickCopy(true) restores it, while
 * endQuickCopy(false) leaves what was picked meanwhile. The last two tests follow the What's New
 * sheet, from being raised to the settings written when it is dismissed. The fixture starts them
 * all on the first conversation with its records loaded.
 */
#include "app/support/AppTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class ModelQuickCopyTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // checked here before the model is used.
        if (HasFatalFailure())
            return;
        ASSERT_GE(model->conversations().size(), 2u);
        // Copies of the ids, so they do not depend on the model's list staying as it is.
        main = model->conversations().at(0).id;
        other = model->conversations().at(1).id;
        model->select(main);
        home.settle();
        ASSERT_FALSE(model->fullRecords().empty());
    }

    std::string main;
    std::string other;
};

TEST_F(ModelQuickCopyTest, ClosingOnTheSameConversationRestoresAChangedScopeOnly)
{
    model->beginQuickCopy();
    int renders = model->renderCount();
    // The scope is as it was at the begin, so restoring must skip the recompute altogether.
    model->endQuickCopy(true);
    EXPECT_EQ(model->renderCount(), renders) << "nothing changed, nothing is recomputed";
    EXPECT_FALSE(model->quickCopyReturn());

    model->beginQuickCopy();
    model->setPreset(DatePreset::thirtyDays);
    model->recompute();
    home.settle();
    // Counted again after the narrower scope has settled, so the one extra render below belongs to
    // the end of Quick Copy alone. It is checked before settling, so it must be counted during the
    // call itself.
    renders = model->renderCount();
    model->endQuickCopy(true);
    EXPECT_EQ(model->preset(), DatePreset::all);
    EXPECT_EQ(model->renderCount(), renders + 1);
    home.settle();
    EXPECT_EQ(model->lastMessageCount(), static_cast<int64_t>(model->fullRecords().size()));
    const std::optional<LastPlace> place = model->lastPlace().restore(model->conversations());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->preset, DatePreset::all) << "the place is remembered once the borrowing ends";
}

TEST_F(ModelQuickCopyTest, ClosingAfterPickingAnotherConversationReopensTheMainWindowsPlace)
{
    const DateRange range = *model->recordsSpan();
    model->setCustomRange(range.lower, range.upper);
    home.settle();
    // Read back from the model, so the later checks compare with the range it really held.
    const std::optional<DateRange> custom = model->customRange();

    model->beginQuickCopy();
    model->beginQuickCopy();  // shown twice: the first saved place holds
    // Picking the other conversation drops the custom range, so the end has to bring back the
    // conversation, the preset and the range together.
    model->select(other);
    home.settle();
    ASSERT_EQ(model->preset(), DatePreset::all) << "a custom range does not carry into Quick Copy's pick";
    model->endQuickCopy(true);
    home.settle();
    EXPECT_EQ(model->selectedID(), main);
    EXPECT_EQ(model->preset(), DatePreset::custom);
    EXPECT_EQ(model->customRange(), custom);
    EXPECT_FALSE(model->scopeToKeep()) << "the reopening used the kept scope";
    EXPECT_TRUE(model->detail().is(PageDetail::Kind::loaded));
    EXPECT_EQ(model->activeBounds(), custom);
}

TEST_F(ModelQuickCopyTest, AHandOffLeavesTheVisitorsChoice)
{
    model->beginQuickCopy();
    model->select(other);
    model->setPreset(DatePreset::year);
    home.settle();
    // False keeps the other conversation and the year preset, and also ends the borrowing. If the
    // first place were still held, the endQuickCopy(true) below would jump back to it.
    model->endQuickCopy(false);
    home.settle();
    EXPECT_EQ(model->selectedID(), other);
    EXPECT_EQ(model->preset(), DatePreset::year);
    const std::optional<LastPlace> place = model->lastPlace().restore(model->conversations());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->conversation, other);

    const int renders = model->renderCount();
    model->endQuickCopy(true);
    EXPECT_EQ(model->selectedID(), other) << "an end without a begin does nothing";
    EXPECT_EQ(model->renderCount(), renders);
}

TEST_F(ModelQuickCopyTest, TheWhatsNewSheetClosesAndRecordsWhatWasSeen)
{
    struct Case {
        const char* name;
        bool pending;
        bool showTour;
        std::optional<std::string> seen;
        std::optional<std::string> tour;
    };
    // Closing a due sheet marks both the news and the tour as seen. Asking for the tour leaves the
    // tour unmarked, as it is still to be shown. A sheet that was not due writes neither key.
    for (const Case& c : std::vector<Case>{{"close", true, false, "1.1", "1"},
                                           {"show me around", true, true, "1.1", std::nullopt},
                                           {"not due", false, false, std::nullopt, std::nullopt}}) {
        MemorySettings& settings = home.settings;
        // The rounds share one settings store, so what the round before wrote has to go first.
        settings.remove("whatsNew.seenVersion");
        settings.remove("tour.seenVersion");
        model->setWhatsNewPending(c.pending);
        model->setShowingWhatsNew(true);
        EXPECT_EQ(model->activeSheet(), AppModel::ActiveSheet::whatsNew) << c.name;
        model->dismissWhatsNew(c.showTour);
        EXPECT_FALSE(model->showingWhatsNew()) << c.name;
        EXPECT_FALSE(model->whatsNewPending()) << c.name;
        EXPECT_EQ(settings.string("whatsNew.seenVersion"), c.seen) << c.name;
        EXPECT_EQ(settings.string("tour.seenVersion"), c.tour) << c.name;
        EXPECT_EQ(model->activeSheet(), std::nullopt) << c.name;
    }
}

TEST_F(ModelQuickCopyTest, OnlyADismissalOfTheSheetActs)
{
    model->setWhatsNewPending(true);
    model->setActiveSheet(AppModel::ActiveSheet::whatsNew);
    EXPECT_FALSE(model->showingWhatsNew()) << "sheets are raised through their own state";
    model->setShowingWhatsNew(true);
    // Asking for another sheet is ignored just like asking for this one: What's New stays up and
    // is not taken as dismissed.
    model->setActiveSheet(AppModel::ActiveSheet::bulkExport);
    EXPECT_TRUE(model->showingWhatsNew());
    // Clearing the active sheet is the one value that acts, with the same result as
    // dismissWhatsNew(false).
    model->setActiveSheet(std::nullopt);
    EXPECT_FALSE(model->showingWhatsNew());
    EXPECT_EQ(home.settings.string("whatsNew.seenVersion"), "1.1");
    EXPECT_EQ(home.settings.string("tour.seenVersion"), "1") << "dismissing is closing without the tour";
}

}  // namespace
}  // namespace ostrel::test
