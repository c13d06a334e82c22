/*
 * Turns the words after `ostrel` into one Command: either a filled-in action or a Usage that says
 * what is wrong. parse() chooses by the first word and hands the rest to that action's parser,
 * which stops at the first mistake. Nothing is carried out or looked up here, so an ID is passed
 * on without checking that such a conversation exists. The two choice tables feed both the copy
 * parser and the help text, but the synopsis and the error sentences spell the values out and must
 * be changed along with the tables.
 */
#include "app/intents/IntentCommandLine.h"

#include <array>
#include <utility>

namespace ostrel {
namespace {

// "How Much": the value on the command line, the title shown, the range it copies.
struct RangeChoice {
    const char* value;
    const char* title;
    DatePreset preset;
};
// helpText() calls the first entry the default, so it has to stay the preset that a Copy starts
// with.
constexpr std::array<RangeChoice, 3> rangeChoices{{
    {"everything", "Everything", DatePreset::all},
    {"lastYear", "Last year", DatePreset::year},
    // Thirty days back from now, not the calendar month.
    {"lastMonth", "Last month", DatePreset::thirtyDays},
}};

// "Which AI": each value is the id of a target of the AI catalogue.
struct AIChoice {
    const char* value;
    const char* title;
};
constexpr std::array<AIChoice, 3> aiChoices{{{"chatgpt", "ChatGPT"}, {"claude", "Claude"}, {"gemini", "Gemini"}}};

// The action words are compared in both isAction() and parse(); a new one has to be added to both.
const QString conversationsAction = QStringLiteral("conversations");
const QString copyAction = QStringLiteral("copy");
const QString openAction = QStringLiteral("open");
const QString quickCopyAction = QStringLiteral("quick-copy");
const QString helpOption = QStringLiteral("--help");

// Usage is one of the forms a Command can take, so a parser refuses its arguments by returning
// this.
IntentCommandLine::Usage usage(std::string message)
{
    return {std::move(message)};
}

std::string quoted(const QString& text)
{
    return "\"" + text.toStdString() + "\"";
}

// Only two dashes make an option. A word with one, such as "-5", is taken as a TEXT or an ID.
bool looksLikeOption(const QString& argument)
{
    return argument.startsWith(QLatin1String("--"));
}

// "--id" counts only as the first word and decides between lookup by ID and search by text. After
// a TEXT it is just one word too many.
IntentCommandLine::Command parseConversations(const QStringList& rest)
{
    if (!rest.isEmpty() && rest.front() == QLatin1String("--id")) {
        // IDs follow the option, which may be given again before further IDs ("--id A --id
        // B" as well as "--id A B"); each "--id" needs at least one ID after it.
        IntentCommandLine::Lookup lookup;
        // Whether the latest "--id" has an ID yet. "--id --id A" is refused in the loop at the
        // second option, and "--id A --id" after the loop.
        bool idFollowed = false;
        for (qsizetype i = 1; i < rest.size(); ++i) {
            if (rest[i] == QLatin1String("--id")) {
                if (!idFollowed)
                    return usage("conversations --id needs at least one ID");
                idFollowed = false;
                continue;
            }
            if (looksLikeOption(rest[i]))
                return usage("unknown option " + quoted(rest[i]) + " for conversations");
            lookup.ids.push_back(rest[i].toStdString());
            idFollowed = true;
        }
        if (!idFollowed)
            return usage("conversations --id needs at least one ID");
        return lookup;
    }
    if (rest.isEmpty())
        return IntentCommandLine::Find{};
    // Tested before the number of words, so that "--foo bar" is reported as an unknown option and
    // not as two texts.
    if (looksLikeOption(rest.front()))
        return usage("unknown option " + quoted(rest.front()) + " for conversations");
    if (rest.size() > 1)
        return usage("conversations takes one TEXT; put a text with spaces in quotes");
    return IntentCommandLine::Find{rest.front().toStdString()};
}

// The ID and the options may come in any order. Each option takes the next word as its value, and
// the one word left over is the ID.
IntentCommandLine::Command parseCopy(const QStringList& rest)
{
    IntentCommandLine::Copy copy;
    std::optional<std::string> id;
    bool rangeGiven = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString& argument = rest[i];
        const bool range = argument == QLatin1String("--how-much");
        const bool ai = argument == QLatin1String("--which-ai");
        if (range || ai) {
            if (i + 1 >= rest.size())
                return usage(argument.toStdString() + " needs a value");
            // The range needs a flag of its own because copy.preset holds a value from the start,
            // which does not tell whether one was given. targetID is empty until set and so tells
            // by itself.
            if (range ? rangeGiven : copy.targetID.has_value())
                return usage(argument.toStdString() + " is given twice");
            // Steps over the value, so that the loop does not take it for the ID. Whatever follows
            // is the value, even another option: "--how-much --which-ai" is refused because
            // "--which-ai" is no known range.
            const std::string value = rest[++i].toStdString();
            bool known = false;
            if (range) {
                for (const RangeChoice& choice : rangeChoices)
                    if (value == choice.value) {
                        copy.preset = choice.preset;
                        known = rangeGiven = true;
                    }
                if (!known)
                    return usage("--how-much takes everything, lastYear or lastMonth, not \"" + value + "\"");
            } else {
                for (const AIChoice& choice : aiChoices)
                    if (value == choice.value) {
                        // The typed value is itself the target's id, so it is stored as it stands.
                        copy.targetID = value;
                        known = true;
                    }
                if (!known)
                    return usage("--which-ai takes chatgpt, claude or gemini, not \"" + value + "\"");
            }
            continue;
        }
        if (looksLikeOption(argument))
            return usage("unknown option " + quoted(argument) + " for copy");
        if (id)
            return usage("copy takes one ID");
        id = argument.toStdString();
    }
    // Comes last, so a wrong option is reported before a missing ID.
    if (!id)
        return usage("copy needs the ID of a conversation");
    copy.id = *id;
    return copy;
}

IntentCommandLine::Command parseOpen(const QStringList& rest)
{
    if (rest.isEmpty())
        return usage("open needs the ID of a conversation");
    if (looksLikeOption(rest.front()))
        return usage("unknown option " + quoted(rest.front()) + " for open");
    if (rest.size() > 1)
        return usage("open takes one ID");
    return IntentCommandLine::Open{rest.front().toStdString()};
}

}  // namespace

// Looks at the first word only; whether the rest makes sense is for parse() to say. No words at
// all is no action, which is how plain `ostrel` comes to open the application. "--help" also
// counts only in first place: "copy --help" is an unknown option for copy.
bool IntentCommandLine::isAction(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return false;
    const QString& first = arguments.front();
    return first == conversationsAction || first == copyAction || first == openAction || first == quickCopyAction ||
           first == helpOption;
}

IntentCommandLine::Command IntentCommandLine::parse(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return usage("no action given");
    const QString& action = arguments.front();
    const QStringList rest = arguments.mid(1);
    // Both branches are converted to Command because the conditional operator needs a common type,
    // and Help and Usage have none of their own.
    if (action == helpOption)
        return rest.isEmpty() ? Command(Help{}) : Command(usage("--help takes nothing after it"));
    if (action == conversationsAction)
        return parseConversations(rest);
    if (action == copyAction)
        return parseCopy(rest);
    if (action == openAction)
        return parseOpen(rest);
    if (action == quickCopyAction)
        return rest.isEmpty() ? Command(QuickCopy{}) : Command(usage("quick-copy takes nothing after it"));
    // Reached only with a first word that isAction() answers false for.
    return usage("unknown action " + quoted(action));
}

// Joins fixed text with the values and titles from the choice tables. The "first 50" is written
// out and has to follow ConversationQuery::suggestedCount.
std::string IntentCommandLine::helpText()
{
    std::string text =
        // The GNU form ("Usage:" then "  or:" lines), which help2man turns into one synopsis line
        // per form on the manual page.
        "Usage: ostrel conversations [TEXT]\n"
        "  or:  ostrel conversations --id ID...\n"
        "  or:  ostrel copy ID [--how-much everything|lastYear|lastMonth] [--which-ai chatgpt|claude|gemini]\n"
        "  or:  ostrel open ID\n"
        "  or:  ostrel quick-copy\n"
        "  or:  ostrel --help\n"
        "  or:  ostrel\n"
        "\n"
        "Without an action, ostrel opens Ostrel, or brings the running one forward.\n"
        "\n"
        "Actions:\n"
        "  conversations [TEXT]      suggested (first 50), or name/handle matches of TEXT\n"
        "  conversations --id ID...  those conversations, in list order\n"
        "  copy ID                   Copy Conversation for AI (below)\n"
        "  open ID                   Open Conversation in Ostrel (below)\n"
        "  quick-copy                show Quick Copy, or hide it while it shows\n"
        "  --help                    show this help\n"
        "\n"
        "conversations prints one JSON object a line: {\"id\":…,\"name\":…}.\n"
        "\n"
        "Copy Conversation for AI (ostrel copy)\n"
        "  ID           Conversation: an id as \"ostrel conversations\" prints it\n"
        "  --how-much   How Much:";
    // Gives "everything (Everything, the default), lastYear (Last year), lastMonth (Last month)"
    // after the colon. The std::string in front makes each + join text, which two plain character
    // pointers could not do.
    for (size_t i = 0; i < rangeChoices.size(); ++i)
        text += std::string(i == 0 ? " " : ", ") + rangeChoices[i].value + " (" + rangeChoices[i].title +
                (i == 0 ? ", the default)" : ")");
    text += "\n  --which-ai   Which AI:";
    for (size_t i = 0; i < aiChoices.size(); ++i)
        text += std::string(i == 0 ? " " : ", ") + aiChoices[i].value + " (" + aiChoices[i].title + ")";
    text +=
        "\n"
        "               Leave empty to use the AI you picked in Ostrel.\n"
        "\n"
        "Open Conversation in Ostrel (ostrel open)\n"
        "  ID           Conversation\n"
        "\n"
        "Quick Copy (ostrel quick-copy)\n"
        "  Does what the Quick Copy key does. Where the desktop gives no app that key, bind\n"
        "  this command to a key in its keyboard settings (GNOME: Settings > Keyboard >\n"
        "  View and Customize Shortcuts > Custom Shortcuts).\n"
        "\n"
        "Exit status: 0 done, 1 failed, 2 usage error.\n";
    return text;
}

// The message is set between a prefix and a line break, so messages are written without a program
// name, a closing full stop or a newline.
std::string IntentCommandLine::usageText(const Usage& usage)
{
    return "ostrel: " + usage.message + "\nTry \"ostrel --help\".\n";
}

}  // namespace ostrel
