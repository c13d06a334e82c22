/*
 * Runs whole commands through IntentCommands on the fake model and checks the status, output and
 * error text of each Reply. Arguments go in through run, and the answer arrives in a callback,
 * either at once or after the fake clock has moved. Copies and opens wait their turn in a
 * CopyQueue, which can be shared with other users of the model, while listing and quick-copy
 * answer immediately.
 */
#include "app/intents/IntentCommands.h"

#include "app/intents/FakeIntentModel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using Reply = IntentCommands::Reply;

QStringList commandArgs(std::initializer_list<const char*> words)
{
    QStringList list;
    for (const char* word : words)
        list.append(QString::fromUtf8(word));
    return list;
}

class IntentCommandsTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeIntentModel> model = std::make_shared<FakeIntentModel>();
    // The model is fetched through a function, so the commands can exist before there is a model;
    // an empty pointer means the application is not ready.
    IntentCommands commands{[this] { return model; }};

    std::vector<Reply> replies;
    // Replies are appended and not overwritten, so a command that answers twice shows up in the
    // count.
    IntentCommands::Respond collect()
    {
        return [this](Reply reply) { replies.push_back(std::move(reply)); };
    }
};

TEST_F(IntentCommandsTest, EachActionAnswersWithItsStatusAndText)
{
    // The name holds quotes and a letter outside ASCII: the JSON output must escape the quotes and
    // leave the letter as it is.
    model->conversationList.push_back(FakeIntentModel::conversation("chat:q", "Zoë \"Q\" Adams"));
    struct Case {
        QStringList arguments;
        Reply expected;
    };
    // A reply is status, output, error text. Status 0 is success, 1 an action that failed and 2 a
    // usage error. The first row asks for chat:q before chat:a and still gets chat:a first, since
    // lookups answer in list order. A successful open prints nothing.
    const std::vector<Case> cases{
        {commandArgs({"conversations", "--id", "chat:q", "chat:a"}),
         {0, "{\"id\":\"chat:a\",\"name\":\"Ann\"}\n{\"id\":\"chat:q\",\"name\":\"Zoë \\\"Q\\\" Adams\"}\n", {}}},
        {commandArgs({"conversations", "ben"}), {0, "{\"id\":\"chat:b\",\"name\":\"Ben\"}\n", {}}},
        {commandArgs({"copy", "chat:b", "--which-ai", "claude"}),
         {0, "Copied your conversation with Ben. Paste it into Claude.\n", {}}},
        {commandArgs({"copy", "chat:gone"}), {1, {}, "Ostrel cannot find that conversation. Pick it again.\n"}},
        {commandArgs({"open", "chat:b"}), {0, {}, {}}},
        {commandArgs({"copy", "chat:b", "--how-much", "lastWeek"}),
         {2, {}, "ostrel: --how-much takes everything, lastYear or lastMonth, not \"lastWeek\"\nTry \"ostrel --help\".\n"}},
    };
    for (const Case& c : cases) {
        replies.clear();
        commands.run(c.arguments, collect());
        // Replies that come at once need no step. The others get up to 50 steps of 100 ms, which
        // is 5 s of fake time.
        for (int i = 0; i < 50 && replies.empty(); ++i)
            model->clock.advance(100ms);
        ASSERT_EQ(replies.size(), 1u) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(replies[0], c.expected) << c.arguments.join(' ').toStdString() << "\nout: " << replies[0].out
                                          << "\nerr: " << replies[0].err;
    }
}

TEST_F(IntentCommandsTest, WithoutAModelEveryActionIsNotReadyYet)
{
    IntentCommands early{[] { return std::shared_ptr<IntentModel>(); }};
    for (const QStringList& arguments : {commandArgs({"conversations"}), commandArgs({"copy", "chat:a"}), commandArgs({"open", "chat:a"})}) {
        replies.clear();
        early.run(arguments, collect());
        // The clock is not advanced here, so the refusal has to come before run returns.
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0], (Reply{1, {}, "Ostrel is still starting. Try again in a moment.\n"}));
    }
}

TEST_F(IntentCommandsTest, CopiesAndOpensRunOneAtATimeWhileListingDoesNotWait)
{
    // Each callback replaces the output with a label, so the order of the replies can be read from
    // the list.
    commands.run(commandArgs({"copy", "chat:b"}), [this](Reply reply) { replies.push_back({reply.status, "copy b", {}}); });
    commands.run(commandArgs({"open", "chat:a"}), [this](Reply reply) { replies.push_back({reply.status, "open a", {}}); });
    commands.run(commandArgs({"conversations"}), [this](Reply reply) { replies.push_back({reply.status, "list", {}}); });
    // No time has passed yet, so only the listing can have answered, although it was asked for
    // last.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].out, "list");
    EXPECT_TRUE(commands.busy());
    EXPECT_EQ(std::count(model->log.begin(), model->log.end(), "openMainWindow"), 0) << "the open waits for the copy";
    for (int i = 0; i < 50 && replies.size() < 3; ++i)
        model->clock.advance(100ms);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[1].out, "copy b");
    EXPECT_EQ(replies[2].out, "open a");
    EXPECT_FALSE(commands.busy());
    const auto restored = std::find(model->log.begin(), model->log.end(), "endBorrow");
    const auto opened = std::find(model->log.begin(), model->log.end(), "openMainWindow");
    // If endBorrow were missing, find would return end(), which is not less than the other
    // position, so the check fails for a missing restore as well as for a late one.
    EXPECT_LT(restored, opened) << "the copy's restore came before the open";
}

// The Quick Copy key's command toggles the panel at once, even while a copy runs, and says
// so with an empty success; an application that cannot show the panel yet says it is starting.
TEST_F(IntentCommandsTest, QuickCopyTogglesAtOnceBesideARunningCopy)
{
    int toggles = 0;
    // The third argument is the toggle. The fixture's own commands are built without one, which
    // the end of this test uses for the case of no panel.
    IntentCommands withPanel{[this] { return model; }, std::make_shared<CopyQueue>(), [&toggles] { ++toggles; }};
    withPanel.run(commandArgs({"copy", "chat:b"}), [this](Reply reply) { replies.push_back({reply.status, "copy b", {}}); });
    ASSERT_TRUE(withPanel.busy());
    for (int expected : {1, 2}) {
        withPanel.run(commandArgs({"quick-copy"}), collect());
        // The reply count equals the number of toggles only because the running copy has not
        // answered yet.
        ASSERT_EQ(replies.size(), static_cast<size_t>(expected));
        EXPECT_EQ(replies.back(), (Reply{0, {}, {}}));
        EXPECT_EQ(toggles, expected);
    }
    EXPECT_TRUE(withPanel.busy()) << "the copy is still under way";
    // The extra word makes this a usage error, so the panel must not be toggled a third time.
    withPanel.run(commandArgs({"quick-copy", "ann"}), collect());
    EXPECT_EQ(replies.back().status, 2);
    EXPECT_EQ(toggles, 2);
    // The toggles' replies are in the same list, so the copy's end is found by its label and not
    // by a count.
    const auto copied = [this] {
        return std::any_of(replies.begin(), replies.end(), [](const Reply& reply) { return reply.out == "copy b"; });
    };
    for (int i = 0; i < 50 && !copied(); ++i)
        model->clock.advance(100ms);
    EXPECT_TRUE(copied());

    replies.clear();
    commands.run(commandArgs({"quick-copy"}), collect());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], (Reply{1, {}, "Ostrel is still starting. Try again in a moment.\n"}));
}

TEST_F(IntentCommandsTest, ACopyWaitsForAnotherCopyRunningInTheSharedQueue)
{
    auto queue = std::make_shared<CopyQueue>();
    IntentCommands shared{[this] { return model; }, queue};
    CopyQueue::Done panel;
    // This action holds on to its Done and so occupies the queue until panel() is called, the way
    // a copy from the panel would.
    queue->enqueue([&](CopyQueue::Done done) { panel = std::move(done); });
    shared.run(commandArgs({"copy", "chat:b"}), collect());
    // Twenty steps make 2 s, far more than the fake's 200 ms settle, so silence means that the
    // copy is waiting and not just slow.
    for (int i = 0; i < 20; ++i)
        model->clock.advance(100ms);
    EXPECT_TRUE(replies.empty()) << "the panel's copy still runs";
    EXPECT_TRUE(model->log.empty()) << "the model is left alone meanwhile";
    panel();
    for (int i = 0; i < 50 && replies.empty(); ++i)
        model->clock.advance(100ms);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, IntentCommandLine::exitDone) << replies[0].err;
    EXPECT_FALSE(queue->busy());

    // An action that reports its end twice lets only one waiting action go.
    CopyQueue::Done twice;
    int ran = 0;
    queue->enqueue([&](CopyQueue::Done done) { twice = std::move(done); });
    queue->enqueue([&](CopyQueue::Done) { ++ran; });
    queue->enqueue([&](CopyQueue::Done) { ++ran; });
    // The first call lets the first waiting action go, and that one never reports its end. The
    // second call must therefore start nothing: a queue that moved on at every call would leave
    // ran at 2.
    twice();
    twice();
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace ostrel::test
