/*
 * Checks the command-line grammar without running any action. A table of word lists goes through
 * parse, and each result is compared with the command it should give or with a usage error.
 * Further tests cover isAction, which tells served commands from other arguments, and the help and
 * usage texts, whose wording users see.
 */
#include "app/intents/IntentCommandLine.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using Line = IntentCommandLine;

// The words are read as UTF-8 explicitly, so the lists do not depend on the locale the tests run
// under.
QStringList args(std::initializer_list<const char*> words)
{
    QStringList list;
    for (const char* word : words)
        list.append(QString::fromUtf8(word));
    return list;
}

TEST(IntentCommandLineTest, TheGrammarReadsEachFormAndRefusesTheRest)
{
    struct Case {
        QStringList arguments;
        Line::Command expected;  // for usage errors only the kind is compared
    };
    // Stands in the table as a mark for a usage error. Its empty message is never compared; the
    // loop asks instead that the parsed message is not empty.
    const Line::Usage refused{};
    // The range words map to presets: lastMonth to thirtyDays, lastYear to year, and everything,
    // like a missing option, to all. Values are case-sensitive, so "LastMonth" and "Claude" are
    // refused. Lookup keeps the IDs in the order typed, even across repeated --id options; sorting
    // them into list order is left to ConversationQuery.
    const std::vector<Case> cases{
        {args({"--help"}), Line::Help{}},
        {args({"conversations"}), Line::Find{}},
        {args({"conversations", "ann lee"}), Line::Find{"ann lee"}},
        {args({"conversations", "--id", "chat:b", "chat:a"}), Line::Lookup{{"chat:b", "chat:a"}}},
        // The option repeated, as command-line users write it, and the two forms mixed.
        {args({"conversations", "--id", "chat:b", "--id", "chat:a"}), Line::Lookup{{"chat:b", "chat:a"}}},
        {args({"conversations", "--id", "chat:c", "chat:b", "--id", "chat:a"}), Line::Lookup{{"chat:c", "chat:b", "chat:a"}}},
        {args({"copy", "chat:1"}), Line::Copy{"chat:1", DatePreset::all, std::nullopt}},
        {args({"copy", "chat:1", "--how-much", "lastMonth", "--which-ai", "claude"}),
         Line::Copy{"chat:1", DatePreset::thirtyDays, "claude"}},
        {args({"copy", "--which-ai", "gemini", "--how-much", "lastYear", "chat:1"}),
         Line::Copy{"chat:1", DatePreset::year, "gemini"}},
        {args({"copy", "chat:1", "--how-much", "everything"}), Line::Copy{"chat:1", DatePreset::all, std::nullopt}},
        {args({"open", "chat:1"}), Line::Open{"chat:1"}},
        // The Quick Copy key's action, which desktops without a global key bind to a key.
        {args({"quick-copy"}), Line::QuickCopy{}},
        // Usage errors: unknown action, option or value; a missing or extra ID.
        {args({"frobnicate"}), refused},
        {args({"--help", "copy"}), refused},
        {args({"conversations", "--id"}), refused},
        {args({"conversations", "--id", "chat:a", "--id"}), refused},
        {args({"conversations", "--id", "chat:a", "--all"}), refused},
        {args({"conversations", "a", "b"}), refused},
        {args({"conversations", "--all"}), refused},
        {args({"copy"}), refused},
        {args({"copy", "--how-much", "lastMonth"}), refused},
        {args({"copy", "chat:1", "chat:2"}), refused},
        {args({"copy", "chat:1", "--how-much", "lastWeek"}), refused},
        {args({"copy", "chat:1", "--how-much", "LastMonth"}), refused},
        {args({"copy", "chat:1", "--which-ai", "Claude"}), refused},
        {args({"copy", "chat:1", "--which-ai"}), refused},
        {args({"copy", "chat:1", "--which-ai", "claude", "--which-ai", "gemini"}), refused},
        {args({"copy", "chat:1", "--verbose"}), refused},
        {args({"open"}), refused},
        {args({"open", "chat:1", "chat:2"}), refused},
        {args({"quick-copy", "chat:1"}), refused},
        {args({"quick-copy", "--query", "ann"}), refused},
    };
    for (const Case& c : cases) {
        const Line::Command parsed = Line::parse(c.arguments);
        const std::string shown = c.arguments.join(QLatin1Char(' ')).toStdString();
        if (std::holds_alternative<Line::Usage>(c.expected)) {
            // This has to be a fatal check, because std::get on the next line throws when parse
            // returned another kind of command.
            ASSERT_TRUE(std::holds_alternative<Line::Usage>(parsed)) << shown;
            EXPECT_FALSE(std::get<Line::Usage>(parsed).message.empty()) << shown;
        } else {
            // Comparing the variants checks the kind of command and its fields at once, so a Copy
            // with the wrong preset fails as surely as an Open would.
            EXPECT_EQ(parsed, c.expected) << shown;
        }
    }
}

TEST(IntentCommandLineTest, OnlyTheActionsAreServedAsCommands)
{
    EXPECT_TRUE(Line::isAction(args({"copy", "x"})));
    EXPECT_TRUE(Line::isAction(args({"--help"})));
    EXPECT_TRUE(Line::isAction(args({"quick-copy"})));
    EXPECT_FALSE(Line::isAction(args({})));
    EXPECT_FALSE(Line::isAction(args({"--background"})));
    // An unknown word is not an action here, although parse answers the same word with a usage
    // error. The two functions therefore disagree on purpose about "frobnicate", and a caller that
    // asks isAction first never gets to that error.
    EXPECT_FALSE(Line::isAction(args({"frobnicate"})));
}

// The help is searched for pieces rather than compared as a whole, so its layout may change
// freely. A renamed title, range or AI has to be changed here as well.
TEST(IntentCommandLineTest, HelpNamesTheActionsParametersAndTheirTitles)
{
    const std::string help = Line::helpText();
    for (const char* part : {"Copy Conversation for AI", "Open Conversation in Ostrel", "Conversation", "How Much",
                             "Which AI", "Leave empty to use the AI you picked in Ostrel.", "Everything", "Last year",
                             "Last month", "ChatGPT", "Claude", "Gemini", "ostrel conversations --id ID...",
                             "ostrel quick-copy", "Quick Copy"})
        EXPECT_NE(help.find(part), std::string::npos) << part << " missing from:\n" << help;
    // The usage text is compared exactly: the program's name goes before the message, and a second
    // line points to --help. The message itself is passed without prefix or line break.
    EXPECT_EQ(Line::usageText({"open needs the ID of a conversation"}),
              "ostrel: open needs the ID of a conversation\nTry \"ostrel --help\".\n");
}

}  // namespace
}  // namespace ostrel::test
