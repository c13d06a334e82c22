/*
 * Checks the prompt menu against a working AppModel: the picker's lines, the commands offered with
 * them, and the actions that end up in a QMenu. The first two tests change the prompt in use, the
 * bank or the group flag and then ask for the entries again, since a list read earlier does not
 * follow the model. The last test stands in for opening the menu by emitting aboutToShow and then
 * triggers actions. Choices and operations come back through callbacks, which separates what the
 * menu asks for from what the model has done.
 */
#include "app/prompts/PromptMenuItems.h"

#include "app/support/AppTestSupport.h"

#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptLibrary.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

class PromptMenuItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        model = home.makeModel();
        // The second prompt has a name but only whitespace as its text. It is there to be left out
        // of the picker, so "Plans" is the one saved line the tests expect.
        model->promptBank().commit({SavedPrompt::make("Plans", "What are the plans?", PromptKind::holistic, Date{1.7e9}),
                                    SavedPrompt::make("Blank", " \n", PromptKind::holistic, Date{1.7e9})});
    }
    // The picker's lines as "title" with "*" for checked and "#" for headings.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const PromptPicker::Entry& entry : PromptPicker::entries(*model))
            out.push_back((entry.heading ? "#" : "") + entry.title.toStdString() + (entry.checked ? "*" : ""));
        return out;
    }
    std::vector<std::string> commandTitles() const
    {
        std::vector<std::string> out;
        for (const auto& command : PromptMenuItems::commands(*model))
            out.push_back(command.title.toStdString());
        return out;
    }

    // Members are destroyed in reverse order, so the model goes before the home that made it.
    ModelHome home;
    std::unique_ptr<AppModel> model;
};

TEST_F(PromptMenuItemsTest, ChoicesAndCommandsFollowThePromptInUse)
{
    const Prompt& builtin = PromptLibrary::shared().prompts.front();
    const std::vector<std::string> twoCommands{"Write a Prompt…", "Manage Prompts…"};
    const std::vector<std::string> fourCommands{"Write a Prompt…", "Edit Prompt…", "Save to My Prompts…",
                                                "Manage Prompts…"};
    struct Case {
        const char* what;
        std::optional<Prompt> selected;
        std::vector<std::string> firstLines;
        std::vector<std::string> commands;
    };
    // With the built-in prompt in use none of the first three lines has a star, because its own
    // line comes further down; the check after the loop looks for it there. A one-off prompt puts
    // a line of its own on top, which pushes "Plans" out of the three lines compared, and adds the
    // two commands for editing and saving it.
    const Case cases[] = {
        {"none", std::nullopt, {"No prompt*", "#My Prompts", "Plans"}, twoCommands},
        {"a saved prompt", model->myPrompts().front(), {"No prompt", "#My Prompts", "Plans*"}, twoCommands},
        {"a built-in prompt", builtin, {"No prompt", "#My Prompts", "Plans"}, twoCommands},
        {"a one-off prompt", Prompt::oneOff("Be brief"), {"Your prompt*", "No prompt", "#My Prompts"}, fourCommands},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->setPrompt(c.selected);
        const std::vector<std::string> all = lines();
        // The next check builds a range of firstLines.size() lines from all, which would run past
        // the end of a shorter list, so a short list ends the test here.
        ASSERT_GE(all.size(), c.firstLines.size());
        EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.firstLines.size())),
                  c.firstLines);
        EXPECT_EQ(std::find(all.begin(), all.end(), "Blank"), all.end()) << "blank saved prompts are not offered";
        EXPECT_EQ(commandTitles(), c.commands);
    }
    model->setPrompt(builtin);
    const std::vector<std::string> all = lines();
    EXPECT_NE(std::find(all.begin(), all.end(), builtin.title + "*"), all.end());

    model->promptBank().commit({});
    model->setPrompt(std::nullopt);
    EXPECT_EQ(lines().at(1), "#Ostrel Prompts") << "no saved prompts: no section for them";
}

TEST_F(PromptMenuItemsTest, AGroupConversationShowsGroupTitles)
{
    const auto& library = PromptLibrary::shared().prompts;
    // Takes the first built-in prompt that has a group title. The assertion below stops the test
    // if there is none, before the iterator is dereferenced.
    const auto grouped = std::find_if(library.begin(), library.end(), [](const Prompt& p) { return p.groupTitle; });
    ASSERT_NE(grouped, library.end());
    // Reads the entries anew on each call, so a call made after setSelectedIsGroup sees the titles
    // for the new setting.
    const auto listed = [&](const std::string& title) {
        const auto entries = PromptPicker::entries(*model);
        return std::any_of(entries.begin(), entries.end(),
                           [&](const auto& entry) { return entry.title.toStdString() == title; });
    };
    model->setSelectedIsGroup(true);
    EXPECT_TRUE(listed(*grouped->groupTitle));
    model->setSelectedIsGroup(false);
    EXPECT_TRUE(listed(grouped->title));
}

TEST_F(PromptMenuItemsTest, TheMenuHandsChoicesAndOperationsToTheHost)
{
    model->setPrompt(Prompt::oneOff("Be brief"));
    std::vector<std::optional<Prompt>> picked;
    std::vector<std::function<void()>> composed;
    int managed = 0;
    bool touring = false;
    QMenu menu;
    // The host's four callbacks, in order: a prompt was picked, an operation is ready to run, the
    // prompts are to be managed, and whether the tour is on. They capture locals by reference, so
    // the test can change touring later without attaching again.
    PromptMenuItems::attach(menu, *model,
                            {[&](const std::optional<Prompt>& p) { picked.push_back(p); },
                             [&](std::function<void()> run) { composed.push_back(std::move(run)); },
                             [&] { ++managed; }, [&] { return touring; }});
    // Searches the menu's present actions by their exact text and gives null when none matches, so
    // no action pointer is kept from one opening to the next.
    const auto action = [&](const QString& text) -> QAction* {
        for (QAction* a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    // The menu is never popped up; the signal alone makes it prepare its actions.
    Q_EMIT menu.aboutToShow();
    ASSERT_TRUE(action(QStringLiteral("No prompt")));
    action(QStringLiteral("No prompt"))->trigger();
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_FALSE(picked.front()) << "No prompt picks nothing";
    EXPECT_TRUE(model->selectedPrompt()) << "the picker never changes the model itself";

    action(QStringLiteral("Save to My Prompts…"))->trigger();
    ASSERT_EQ(composed.size(), 1u);
    EXPECT_FALSE(model->composerShown()) << "the host decides when the operation runs";
    // Runs the operation the host was handed. Only now does the composer show, with its draft
    // marked to be saved.
    composed.front()();
    EXPECT_TRUE(model->composerShown());
    EXPECT_TRUE(model->composerDraft().save);
    action(QStringLiteral("Manage Prompts…"))->trigger();
    EXPECT_EQ(managed, 1);

    // The flag is changed while the menu is attached, and the signal is emitted again so that the
    // actions take up the new state.
    touring = true;
    Q_EMIT menu.aboutToShow();
    EXPECT_FALSE(action(QStringLiteral("Write a Prompt…"))->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("Manage Prompts…"))->isEnabled());
    EXPECT_TRUE(action(QStringLiteral("No prompt"))->isEnabled()) << "the picker still works during the tour";
}

}  // namespace
}  // namespace ostrel::test
