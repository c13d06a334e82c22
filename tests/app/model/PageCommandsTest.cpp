/*
 * Checks the order in which queued page commands run and how a held-back output is replaced. Both
 * tests fill a PageCommands queue and empty it through one helper, which takes a command, runs its
 * action or notes its output, and then reports it as ran.
 */
#include "app/model/PageCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::test {
namespace {

// Runs the queue as the model does, with every page at rest, and says what ran in what order.
std::vector<std::string> drainPageCommands(PageCommands& commands)
{
    std::vector<std::string> ran;
    while (commands.next() != nullptr) {
        PageCommands::Command command = commands.take();
        // An entry with no action is an output, so output must hold a value here.
        if (command.action)
            command.action();
        else
            ran.push_back(command.output->kind == PendingExport::Kind::copy ? "copy output" : "other output");
        // Reported only after the action returns, so whatever the action adds reaches the queue
        // between take() and ran().
        commands.ran();
    }
    return ran;
}

TEST(PageCommandsTest, CommandsRunInTheOrderGivenAndWhatACommandGivesComesNext)
{
    PageCommands commands;
    std::vector<std::string> ran;
    const auto named = [&](std::string name) {
        return PageCommands::Command{"chat", false, [&ran, name] { ran.push_back(name); }, std::nullopt};
    };
    commands.add(named("copy"));
    commands.add({"chat", true,
                  [&] {
                      ran.push_back("trim");
                      // Measured again later: before the find given after it.
                      commands.add(named("trim again"));
                      // Commands added by a running one keep their own order and go ahead of
                      // "find", which was already waiting.
                      commands.add(named("trim told"));
                  },
                  std::nullopt});
    commands.add(named("find"));
    EXPECT_TRUE(commands.holdsCommand());
    EXPECT_FALSE(commands.waitingOutput());
    drainPageCommands(commands);
    EXPECT_EQ(ran, (std::vector<std::string>{"copy", "trim", "trim again", "trim told", "find"}));
    EXPECT_TRUE(commands.empty());
}

TEST(PageCommandsTest, ANewerHeldBackOutputTakesThePlaceOfTheOlder)
{
    PageCommands commands;
    commands.addOutput({"a", false, {}, PendingExport::download()});
    EXPECT_FALSE(commands.holdsCommand());
    commands.add({"a", false, [] {}, std::nullopt});
    commands.addOutput({"b", true, {}, PendingExport::copy()});
    const std::optional<QueuedExport> waiting = commands.waitingOutput();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(*waiting, (QueuedExport{PendingExport::copy(), "b", true}));
    // The download given first is gone, not merely behind the copy. The plain command between them
    // also runs, but its empty action leaves no trace in the list.
    EXPECT_EQ(drainPageCommands(commands), (std::vector<std::string>{"copy output"}));
}

}  // namespace
}  // namespace ostrel::test
