#include "app/support/AppTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The list counts a conversation's rows; its page counts the messages of its transcript and
// names the rows left out beside them. Over the whole history the two add up to the list's
// count, for every conversation of a generated home.
TEST(ModelCountsTest, ThePageCountAndTheRowsLeftOutMakeTheListsCount)
{
    ensureApplication();
    ModelHome home;
    home.generate(3'000, true, 7);
    auto model = home.makeModel();
    model->start();
    home.settle();
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    int withRowsLeftOut = 0;
    const std::vector<Conversation> conversations = model->conversations();
    for (const Conversation& conversation : conversations) {
        SCOPED_TRACE(conversation.displayName);
        model->select(conversation.id);
        home.settle();
        ASSERT_EQ(model->preset(), DatePreset::all);
        const int64_t shown = model->stats() ? model->stats()->messages : 0;
        const auto leftOut = static_cast<int64_t>(model->skippedInRange().size());
        EXPECT_EQ(shown + leftOut, conversation.messageCount);
        withRowsLeftOut += leftOut > 0 ? 1 : 0;
    }
    EXPECT_GE(withRowsLeftOut, 1) << "the generated home should leave some rows out";
}

}  // namespace
}  // namespace ostrel::test
