#include "app/page/WhichAIControl.h"

#include "app/style/SegmentButton.h"
#include "app/style/Segments.h"
#include "app/support/ChoicesFixture.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// An AI picked right after Down, while the reached row's page is on its way, takes its turn:
// the copy given before it is judged by the AI it was given for, and the choice holds after.
TEST_F(ChoicesTest, AnAIPickedWhileThePageIsOnItsWayComesAfterTheCopyGivenBeforeIt)
{
    QWidget window;
    auto* which = new WhichAIControl(*model, WhichAIControl::Names::all, &window);
    window.show();
    ASSERT_EQ(which->segments()->count(), 2);
    model->select(second);
    model->perform(PendingExport::copy(), false);
    which->segments()->segment(1)->click();
    EXPECT_EQ(model->target().id, "roomy") << "the choice waits for the page of the row reached";
    home.settle();
    EXPECT_TRUE(home.clipboard.readText() == secondPayload) << "the copy was given for the roomy AI";
    EXPECT_EQ(model->exportBlocker(), std::nullopt);
    EXPECT_EQ(model->target().id, "tiny");
    EXPECT_EQ(which->segments()->selection().toStdString(), "tiny");
}

}  // namespace
}  // namespace ostrel::test
