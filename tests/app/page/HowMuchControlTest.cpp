#include "app/page/HowMuchControl.h"

#include "app/page/PageChrome.h"
#include "app/style/SegmentButton.h"
#include "app/style/Segments.h"
#include "app/support/ChoicesFixture.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// A range chosen right after Down, while the reached row's page is on its way, is the range of
// the conversation reached: opening it does not put the range back to everything, and the copy
// given before the choice copies the whole history.
TEST_F(ChoicesTest, ARangeChosenWhileThePageIsOnItsWayHoldsOnTheConversationReached)
{
    QWidget window;
    PageChrome chrome;
    auto* howMuch = new HowMuchControl(*model, chrome, {}, true, &window);
    window.show();
    ASSERT_EQ(model->preset(), DatePreset::all);
    model->select(second);
    model->perform(PendingExport::copy(), false);
    // Everything, last year, last month, custom.
    ASSERT_EQ(howMuch->segments()->count(), 4);
    howMuch->segments()->segment(1)->click();
    home.settle();
    EXPECT_EQ(model->selectedID(), second);
    EXPECT_TRUE(home.clipboard.readText() == secondPayload) << "the copy was given on the whole history";
    EXPECT_EQ(model->preset(), DatePreset::year) << "the range chosen on the way holds on the page reached";
    EXPECT_EQ(howMuch->segments()->selection().toStdString(), "lastYear");
}

}  // namespace
}  // namespace ostrel::test
