/*
 * Drives an AppModel through choosing, composing, saving, restoring and undoing prompts, and
 * judges it mostly by the selected prompt, the prompt bank and the count of payload renders. The
 * fixture makes the model but does not start it, so tests that need records, and so renders, call
 * open() first. Saved prompts are committed to the bank, offered by myPrompts() and selected by
 * setPrompt(); a later change in the bank reaches the selection through syncSelectedPrompt().
 * Settings and the undo stack belong to the fixture, so they outlast a model that a test resets.
 */
#include "app/support/AppTestSupport.h"

#include "ostrelkit/base/Text.h"
#include "ostrelkit/prompts/PromptLibrary.h"

#include <gtest/gtest.h>

#include <QUndoStack>

namespace ostrel::test {
namespace {

// The date is fixed, so comparing whole lists of prompts does not depend on the clock.
SavedPrompt saved(std::string name, std::string text)
{
    return SavedPrompt::make(name, text, PromptKind::holistic, Date{1'700'000'000});
}

// Counts pieces, not bytes: the three-byte accented letter used below, repeated 5000 times, is
// 15000 bytes. Zero times gives an empty string.
std::string repeated(std::string_view piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

class ModelPromptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.generate(300);
        // Put in place before the model is made, as the undo tests expect the model's commands on
        // this stack.
        home.settingsUndoStack = &settingsUndo;
        model = home.makeModel();
    }
    void open()
    {
        model->start();
        home.settle();
        // A failed ASSERT returns from this helper only; the test that called open() goes on.
        ASSERT_FALSE(model->fullRecords().empty());
    }
    // Returns a reference into the shared library; at() throws when the index is out of range. The
    // tests use indexes up to 2, so the library needs at least three prompts.
    const Prompt& builtin(size_t index = 0) const { return PromptLibrary::shared().prompts.at(index); }
    // Changes the saved list as the Prompts tab does: snapshot, change, sync, register.
    void changeList(const std::function<void(std::vector<SavedPrompt>&)>& change, const std::string& action)
    {
        // Taken before the commit, because this is the state an undo goes back to. The sync comes
        // before the registration, so a deleted prompt is already deselected by then.
        const AppModel::PromptsSnapshot before = model->promptsSnapshot();
        // A copy: the change works on it, and the bank sees nothing until the commit.
        std::vector<SavedPrompt> prompts = model->promptBank().prompts();
        change(prompts);
        model->promptBank().commit(prompts);
        model->syncSelectedPrompt();
        model->registerPromptsUndo(before, action);
    }

    // Members are destroyed in reverse order: the model goes first, then the stack, then the home
    // that holds a pointer to the stack.
    ModelHome home;
    QUndoStack settingsUndo;
    std::unique_ptr<AppModel> model;
};

TEST_F(ModelPromptsTest, ApplyingTheSelectedPromptAgainChangesNothing)
{
    open();
    model->applyPrompt(builtin());
    // With R as this count, the test expects R after the refresh and the equal apply, R + 1 once
    // the delay has passed, and R + 2 after the last apply.
    const int renders = model->payloadRenderCount();
    Prompt edited = builtin();
    edited.body += " Keep it short.";
    model->setExportBlocker(std::string("Fill in the topic first."));
    model->refreshSelectedPrompt(edited);  // arms the delayed render
    EXPECT_FALSE(model->exportBlocker());

    model->setExportBlocker(std::string("Fill in the topic first."));
    // The refresh has already made the edited prompt the selected one, so this apply finds it
    // equal and must touch neither the blocker nor the pending render.
    model->applyPrompt(edited);
    EXPECT_EQ(model->payloadRenderCount(), renders) << "an equal prompt renders nothing";
    EXPECT_EQ(model->exportBlocker(), "Fill in the topic first.") << "and keeps the refusal";
    home.advance(std::chrono::milliseconds(300), std::chrono::milliseconds(100));
    EXPECT_EQ(model->payloadRenderCount(), renders + 1) << "and leaves the delayed render armed";

    // This prompt has the same id as the edited one and differs in its body alone, so comparing
    // ids would not be enough to see the change.
    model->applyPrompt(builtin());
    EXPECT_EQ(model->payloadRenderCount(), renders + 2) << "a different prompt renders at once";
    EXPECT_FALSE(model->exportBlocker());
}

TEST_F(ModelPromptsTest, ApplyingWithoutRecordsSelectsWithoutRendering)
{
    // The model was never started, so there are no records to render; the selection must still be
    // set.
    model->applyPrompt(builtin());
    EXPECT_EQ(model->selectedPrompt(), builtin());
    EXPECT_EQ(model->payloadRenderCount(), 0);
    EXPECT_FALSE(model->promptPickedThisSession()) << "only setPrompt marks a user's pick";
}

TEST_F(ModelPromptsTest, MyPromptsListsSavedPromptsWithText)
{
    // The second prompt's text is only whitespace, so it is left out and "Named" moves up to index
    // 1 of the offered list. The title made for the first one stops before the line break.
    model->promptBank().commit({saved("   ", "Summarise the trip we planned.\nThen list dates."), saved("Blank", " \n\t "),
                                saved("Named", "Find the address.")});
    const std::vector<Prompt> mine = model->myPrompts();
    ASSERT_EQ(mine.size(), 2u) << "a prompt without text is not offered";
    EXPECT_EQ(mine[0].title, "Summarise the trip we planned.") << "a blank name gives the first words";
    EXPECT_EQ(mine[0].id, "mine:" + model->promptBank().prompts()[0].id.text());
    EXPECT_EQ(mine[1].title, "Named");
    // One lookup serves both kinds of id: those with the "mine:" prefix find saved prompts, the
    // others built-in ones. An id that matches no saved prompt gives an empty result.
    EXPECT_EQ(model->prompt(mine[1].id), mine[1]);
    EXPECT_EQ(model->prompt(builtin().id), builtin());
    EXPECT_FALSE(model->prompt("mine:00000000-0000-0000-0000-000000000000"));
}

TEST_F(ModelPromptsTest, ComposedPromptsSaveWithinTheirCapsCountedInCharacters)
{
    // "é" as e and a combining accent: two code points, one character.
    const std::string accented = "e\xCC\x81";
    // 5000 characters are 10000 code points. A cap of 4000 counted in code points would keep only
    // 2000 characters, so the checks below tell the two ways of counting apart.
    const std::string text = repeated(accented, 5000);
    model->setComposerShown(true);
    // The second field asks for the prompt to be saved, the third is its name, and the last marks
    // a draft taken from a one-off prompt. The name of 70 characters is cut to 60.
    model->setComposerDraft(PromptDraft{"  \n " + text + " \n", true, repeated(accented, 70), false});
    model->useComposedPrompt();

    ASSERT_EQ(model->promptBank().prompts().size(), 1u);
    const SavedPrompt& made = model->promptBank().prompts().front();
    EXPECT_EQ(graphemeCount(made.text), 4000u);
    EXPECT_EQ(made.text, repeated(accented, 4000)) << "trimmed, then cut between characters";
    EXPECT_EQ(graphemeCount(made.name), 60u);
    EXPECT_EQ(made.kind, PromptKind::holistic);
    EXPECT_EQ(made.created, made.changed);
    ASSERT_TRUE(model->selectedPrompt());
    EXPECT_EQ(model->selectedPrompt()->id, "mine:" + made.id.text());
    EXPECT_TRUE(model->promptPickedThisSession());
    // Goes up with a save; the one-off prompt further down must leave it at 1.
    EXPECT_EQ(model->promptSaveBeat(), 1);
    EXPECT_EQ(model->composerDraft(), PromptDraft{});
    EXPECT_FALSE(model->composerShown());

    // The one-off road keeps the whole trimmed text.
    model->setComposerDraft(PromptDraft{" " + text + "\n", false, std::nullopt, false});
    model->useComposedPrompt();
    // Only the outer whitespace goes: the 5000 characters stay, beyond the 4000 allowed for a
    // saved prompt.
    EXPECT_EQ(model->selectedPrompt(), Prompt::oneOff(text));
    EXPECT_EQ(model->promptBank().prompts().size(), 1u);
    EXPECT_EQ(model->promptSaveBeat(), 1);
}

TEST_F(ModelPromptsTest, NewSavedPromptGoesOnTopNamedByItsFirstWords)
{
    model->promptBank().commit({saved("Older", "An older prompt.")});
    // No name is given, so one is made from the text. The new prompt goes in at index 0 and pushes
    // "Older" to 1.
    model->setComposerDraft(PromptDraft{"Who said they would bring the cake?", true, std::nullopt, false});
    model->useComposedPrompt();
    ASSERT_EQ(model->promptBank().prompts().size(), 2u);
    EXPECT_EQ(model->promptBank().prompts()[0].name, "Who said they would bring the cake?");
    EXPECT_EQ(model->promptBank().prompts()[1].name, "Older");
}

TEST_F(ModelPromptsTest, BlankDraftLeavesTheComposerAsItIs)
{
    // A name alone is not enough: the text is empty once trimmed, so nothing is saved or selected
    // and the draft stays for more typing.
    const PromptDraft draft{" \n\t\n ", true, std::string("Name"), false};
    model->setComposerShown(true);
    model->setComposerDraft(draft);
    model->useComposedPrompt();
    EXPECT_TRUE(model->composerShown());
    EXPECT_EQ(model->composerDraft(), draft);
    EXPECT_TRUE(model->promptBank().prompts().empty());
    EXPECT_FALSE(model->selectedPrompt());
}

TEST_F(ModelPromptsTest, OneOffPromptOpensInTheComposerAndAFreshDraftIsOfferedAfter)
{
    model->editOneOffPrompt();
    EXPECT_FALSE(model->composerShown()) << "no one-off prompt is selected";

    model->setPrompt(Prompt::oneOff("Compare their plans."));
    model->saveOneOffPrompt();
    // The draft comes with saving switched on and its one-off mark set. The extra parentheses keep
    // the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(model->composerDraft(), (PromptDraft{"Compare their plans.", true, std::nullopt, true}));
    EXPECT_TRUE(model->composerShown());
    model->setComposerShown(false);
    model->writePrompt();
    EXPECT_EQ(model->composerDraft(), PromptDraft{}) << "a draft taken from the one-off prompt is not offered again";

    // The same call as above, but with the one-off mark unset: that mark decides whether
    // writePrompt() clears the draft or keeps it.
    model->setComposerDraft(PromptDraft{"Half written", false, std::nullopt, false});
    model->writePrompt();
    EXPECT_EQ(model->composerDraft().text, "Half written") << "a draft of the user's own is kept";
}

TEST_F(ModelPromptsTest, QuickCopyRemembersItsPromptButNotAOneOff)
{
    model->pickQuickCopyPrompt(builtin());
    EXPECT_EQ(home.settings.string(AppModel::quickCopyPromptKey), builtin().id);
    model->pickQuickCopyPrompt(Prompt::oneOff("Just this once."));
    EXPECT_EQ(model->selectedPrompt(), Prompt::oneOff("Just this once."));
    EXPECT_EQ(home.settings.string(AppModel::quickCopyPromptKey), builtin().id) << "a one-off is never stored";
    // Picking no prompt is stored as a choice too. Restoring it clears the selection, whereas a
    // key that was never written leaves the selection alone.
    model->pickQuickCopyPrompt(std::nullopt);
    EXPECT_EQ(home.settings.string(AppModel::quickCopyPromptKey), "");

    // The next run: the first opening of the panel puts the stored choice (none) in place.
    model.reset();
    model = home.makeModel();
    // Gives the restore something to clear; without a selection here the next check would pass
    // even if nothing were restored.
    model->applyPrompt(builtin());
    model->restoreQuickCopyPrompt();
    EXPECT_FALSE(model->selectedPrompt());
    EXPECT_TRUE(model->promptPickedThisSession());
    home.settings.setString(AppModel::quickCopyPromptKey, builtin(1).id);
    model->restoreQuickCopyPrompt();
    EXPECT_FALSE(model->selectedPrompt()) << "at most once a run";
}

TEST_F(ModelPromptsTest, QuickCopyRestoreSkipsMissingAndUnknownIDs)
{
    // Neither a missing key nor an unknown id uses up the single restore of a run, which is why
    // the third call still takes effect.
    model->restoreQuickCopyPrompt();
    EXPECT_FALSE(model->promptPickedThisSession()) << "nothing stored: nothing happens";
    home.settings.setString(AppModel::quickCopyPromptKey, "no-such-prompt");
    model->restoreQuickCopyPrompt();
    EXPECT_FALSE(model->promptPickedThisSession());
    home.settings.setString(AppModel::quickCopyPromptKey, builtin(1).id);
    model->restoreQuickCopyPrompt();
    EXPECT_EQ(model->selectedPrompt(), builtin(1));
}

TEST_F(ModelPromptsTest, EditingTheSelectedSavedPromptFollowsWithOneDelayedRender)
{
    // Needed for the render counts below, since a model without records renders nothing.
    open();
    model->promptBank().commit({saved("Mine", "First text.")});
    model->setPrompt(model->myPrompts().front());
    const int renders = model->payloadRenderCount();

    const Uuid id = model->promptBank().prompts().front().id;
    // The bank's update alone does not count as an edit of the selection; the sync after it
    // carries the new text over. Two edits with their syncs end in one render.
    model->promptBank().update(id, Date{1'700'000'100}, [](SavedPrompt& prompt) { prompt.text = "Second"; });
    model->syncSelectedPrompt();
    model->promptBank().update(id, Date{1'700'000'101}, [](SavedPrompt& prompt) { prompt.text = "Second text."; });
    model->syncSelectedPrompt();
    EXPECT_EQ(model->selectedPrompt()->body, "Second text.");
    EXPECT_EQ(model->payloadRenderCount(), renders) << "typing does not render at each keystroke";
    home.advance(std::chrono::milliseconds(300), std::chrono::milliseconds(100));
    EXPECT_EQ(model->payloadRenderCount(), renders + 1);

    // myPrompts() would no longer offer this prompt, yet the sync must not deselect it while the
    // user is between two texts.
    model->promptBank().update(id, Date{1'700'000'102}, [](SavedPrompt& prompt) { prompt.text = "  "; });
    model->syncSelectedPrompt();
    ASSERT_TRUE(model->selectedPrompt()) << "an emptied text stays selected, blank";
    EXPECT_EQ(model->selectedPrompt()->body, "  ");
}

TEST_F(ModelPromptsTest, UndoingTheDeletionOfTheSelectedPromptSelectsItAgain)
{
    // Committed straight to the bank, so the deletion is the only command on the undo stack.
    model->promptBank().commit({saved("Keep", "Stays."), saved("Gone", "Deleted soon.")});
    const Prompt chosen = model->myPrompts()[1];
    model->setPrompt(chosen);
    const std::vector<SavedPrompt> full = model->promptBank().prompts();

    changeList([](std::vector<SavedPrompt>& prompts) { prompts.pop_back(); }, "Delete Prompt");
    EXPECT_FALSE(model->selectedPrompt());
    EXPECT_EQ(settingsUndo.undoText(), "Delete Prompt");

    settingsUndo.undo();
    EXPECT_EQ(model->promptBank().prompts(), full);
    EXPECT_EQ(model->selectedPrompt(), chosen);
    EXPECT_EQ(settingsUndo.redoText(), "Delete Prompt");

    settingsUndo.redo();
    EXPECT_EQ(model->promptBank().prompts().size(), 1u);
    EXPECT_FALSE(model->selectedPrompt());
}

TEST_F(ModelPromptsTest, UndoRestoresTheWholeListAndLeavesABuiltInSelectionAlone)
{
    model->promptBank().commit({saved("A", "First."), saved("B", "Second.")});
    // A copy of the order A, B. After the swap and the rename the undo must bring back both the
    // order and A's old name.
    const std::vector<SavedPrompt> original = model->promptBank().prompts();
    model->setPrompt(builtin());
    changeList([](std::vector<SavedPrompt>& prompts) { std::swap(prompts[0], prompts[1]); }, "Move Prompt");
    // A change the stack never saw: the undo still restores the list it captured.
    model->promptBank().update(original[0].id, Date{1'700'000'200},
                               [](SavedPrompt& prompt) { prompt.name = "Renamed"; });
    settingsUndo.undo();
    EXPECT_EQ(model->promptBank().prompts(), original);
    EXPECT_EQ(model->selectedPrompt(), builtin());
}

TEST_F(ModelPromptsTest, UndoAfterTheModelIsGoneDoesNothing)
{
    // The command stays on the stack after its model is destroyed, so undo and redo must not reach
    // into that model. Getting to the end without a crash is the whole check.
    model->promptBank().commit({saved("A", "First.")});
    changeList([](std::vector<SavedPrompt>& prompts) { prompts.clear(); }, "Delete Prompt");
    model.reset();
    settingsUndo.undo();
    settingsUndo.redo();
    SUCCEED();
}

TEST_F(ModelPromptsTest, OnboardingPromptAppliesOnceAndOnlyForABuiltInID)
{
    // An unknown id must not count as a decision, or the valid id set next would never be applied.
    model->setIntentPrompt(std::string("no-such-prompt"));
    model->applyIntentPromptIfNeeded();
    EXPECT_FALSE(model->selectedPrompt());
    EXPECT_FALSE(model->promptSelectionDecided()) << "the next extraction tries again";

    model->setIntentPrompt(builtin(2).id);
    open();
    EXPECT_EQ(model->selectedPrompt(), builtin(2)) << "applied after the conversation's records were read";
    EXPECT_TRUE(model->promptSelectionDecided());
    EXPECT_FALSE(model->promptPickedThisSession());

    // Clearing the selection is a choice as well, so the intent prompt still held by the model
    // must not come back.
    model->setPrompt(std::nullopt);
    model->applyIntentPromptIfNeeded();
    EXPECT_FALSE(model->selectedPrompt()) << "never again once a choice was made";
}

}  // namespace
}  // namespace ostrel::test
