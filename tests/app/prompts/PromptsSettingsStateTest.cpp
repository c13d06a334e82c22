/*
 * Checks the state behind the prompts settings: which row is selected, how edits reach the prompt
 * bank, and which steps land on the undo stack. A test fills the bank, makes a state over it, acts
 * through that state and then compares bank, selection and stack. Typing is gathered into an open
 * batch that becomes one undo step when the selection moves, the kind changes or editing is
 * finished. Undo restores the bank's contents, while the pane's selection is left alone unless its
 * prompt disappears.
 */
#include "app/prompts/PromptsSettingsState.h"

#include "app/support/AppTestSupport.h"

#include "ostrelkit/base/Text.h"
#include "ostrelkit/prompts/PromptBank.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using Row = PromptsSettingsState::Row;

class PromptsSettingsStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        // Set before makeModel, so the home already points at this stack when it builds the model.
        home.settingsUndoStack = &undo;
        model = home.makeModel();
    }
    // Saved prompts named A, B, C… with some text each.
    void savePrompts(std::initializer_list<const char*> names)
    {
        // The commit replaces the bank's whole list, so a call with no names empties it.
        std::vector<SavedPrompt> prompts;
        for (const char* name : names)
            prompts.push_back(SavedPrompt::make(name, std::string("Text of ") + name, PromptKind::holistic, Date{1.7e9}));
        model->promptBank().commit(prompts);
    }
    PromptsSettingsState& makeState(QUndoStack* stack)
    {
        // The new state is built before the former one is destroyed, and a reference from an
        // earlier call is dangling afterwards.
        state = std::make_unique<PromptsSettingsState>(*model, home.scheduler, stack);
        return *state;
    }
    PromptsSettingsState& makeState() { return makeState(&undo); }
    const Uuid& idOf(const char* name) const
    {
        // Finds the prompt by its present name, so a prompt that a test renames must have its id
        // fetched before. An unknown name throws instead of giving an id that matches nothing.
        for (const SavedPrompt& saved : model->promptBank().prompts())
            if (saved.name == name)
                return saved.id;
        throw std::logic_error(std::string("no saved prompt ") + name);
    }
    std::string names() const
    {
        // Runs the names together in bank order, with "_" for an unnamed prompt, so "A_" means A
        // followed by an empty one.
        std::string out;
        for (const SavedPrompt& saved : model->promptBank().prompts())
            out += saved.name.empty() ? "_" : saved.name;
        return out;
    }
    std::string selectedName() const
    {
        // Three answers are possible: "none" without a selection, the name of a saved prompt, or
        // "ostrel:" and the id when the selected row is a built-in one.
        if (!state->selection())
            return "none";
        const SavedPrompt* saved = state->selectedSaved();
        return saved ? saved->name : "ostrel:" + state->selection()->ostrelId;
    }

    // Destruction runs from the bottom up: the state goes first, then the model it refers to, then
    // the undo stack and the home.
    ModelHome home;
    QUndoStack undo;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<PromptsSettingsState> state;
};

TEST_F(PromptsSettingsStateTest, DeletingMovesTheSelectionToTheNeighbourOnlyWhenTheSelectedOneGoes)
{
    struct Case {
        std::vector<const char*> prompts;
        const char* selected;
        const char* deleted;
        const char* expected;
    };
    const Case cases[] = {
        {{"A", "B", "C"}, "B", "B", "C"},  // second-to-last: the one that moves into its place
        {{"A", "B", "C"}, "C", "C", "B"},  // the last: the new last
        {{"A"}, "A", "A", "none"},         // the only one
        {{"A", "B", "C"}, "A", "C", "A"},  // another one, through its context menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("delete ") + c.deleted + " with " + c.selected + " selected");
        savePrompts({});
        std::vector<SavedPrompt> prompts;
        for (const char* name : c.prompts)
            prompts.push_back(SavedPrompt::make(name, "x", PromptKind::holistic, Date{1.7e9}));
        model->promptBank().commit(prompts);
        // Drops the step of the round before, so the count of 1 below belongs to this deletion
        // alone.
        undo.clear();
        makeState();
        state->selectRow(Row::mine(idOf(c.selected)));
        state->deletePrompt(idOf(c.deleted));
        EXPECT_EQ(selectedName(), c.expected);
        ASSERT_EQ(undo.count(), 1);
        EXPECT_EQ(undo.undoText(), "Delete Prompt");
    }
}

TEST_F(PromptsSettingsStateTest, TypingBetweenTwoSelectionsIsOneEditStepThatUndoesTheWholeBatch)
{
    savePrompts({"A", "B"});
    makeState().shown();
    ASSERT_EQ(selectedName(), "A");
    // A copy of the id, taken while the prompt is still called A; after the first setName a search
    // for that name would throw.
    const Uuid a = idOf("A");
    for (const char* typed : {"Al", "Alp", "Alpha"})
        state->setName(a, typed);
    // Name and text of the same prompt share the batch, so the single undo below has to bring back
    // both.
    state->setText(a, "Rewritten");
    EXPECT_EQ(model->promptBank().prompt(a)->name, "Alpha") << "every keystroke reaches the bank";
    EXPECT_EQ(undo.count(), 0) << "the batch stays open while the row is selected";

    state->selectRow(Row::mine(idOf("B")));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), "Edit Prompt");
    state->finishEditing();
    EXPECT_EQ(undo.count(), 1) << "closing a closed batch adds nothing";

    undo.undo();
    EXPECT_EQ(model->promptBank().prompt(a)->name, "A");
    EXPECT_EQ(model->promptBank().prompt(a)->text, "Text of A");
    EXPECT_EQ(selectedName(), "B") << "undo leaves the pane's selection alone";
    undo.redo();
    EXPECT_EQ(model->promptBank().prompt(a)->name, "Alpha");
}

TEST_F(PromptsSettingsStateTest, TypingThenChangingTheKindIsTwoSteps)
{
    savePrompts({"A"});
    makeState().shown();
    const Uuid a = idOf("A");
    state->setText(a, "Find the address");
    // Changing the kind first closes the open typing batch, then registers its own step. Undoing
    // once therefore takes back the kind and leaves the typed text; undoing again takes back the
    // text.
    state->setKind(*state->selectedSaved(), PromptKind::needle);
    ASSERT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.text(0), "Edit Prompt");
    EXPECT_EQ(undo.text(1), "Edit Prompt");

    undo.undo();
    EXPECT_EQ(model->promptBank().prompt(a)->kind, PromptKind::holistic);
    EXPECT_EQ(model->promptBank().prompt(a)->text, "Find the address");
    undo.undo();
    EXPECT_EQ(model->promptBank().prompt(a)->text, "Text of A");

    state->setKind(*state->selectedSaved(), PromptKind::holistic);
    // The index is checked and not the count, because the two undone steps are still on the stack.
    // A pushed step would drop them and leave the index at 1.
    EXPECT_EQ(undo.index(), 0) << "choosing the kind it has is no step";
}

TEST_F(PromptsSettingsStateTest, MovingReordersAsOneStepAndAMoveOntoItselfIsNone)
{
    struct Case {
        std::vector<size_t> offsets;
        size_t destination;
        const char* expected;
    };
    // The destination is a gap in the list as it was before anything is lifted out. For {0, 2} to
    // 4, A and C are lifted, B and D stay, and the pair goes in at the end in its old order: BDAC.
    // For {1, 3} to 1, B and D go in after A, which gives ABDC. Gaps 1 and 2 lie on either side of
    // B, so moving B to either changes nothing.
    const Case cases[] = {
        {{1}, 1, "ABCD"}, {{1}, 2, "ABCD"},  // dropped on its own place
        {{0}, 4, "BCDA"}, {{3}, 0, "DABC"}, {{0, 2}, 4, "BDAC"}, {{1, 3}, 1, "ABDC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        savePrompts({"A", "B", "C", "D"});
        undo.clear();
        makeState().shown();
        state->move(c.offsets, c.destination);
        EXPECT_EQ(names(), c.expected);
        EXPECT_EQ(undo.count(), std::string(c.expected) == "ABCD" ? 0 : 1);
        // The selection follows the prompt and not the position: in the "BCDA" case A goes from
        // the first place to the last and stays selected.
        EXPECT_EQ(selectedName(), "A") << "a move keeps the selection";
        if (undo.count() == 1) {
            EXPECT_EQ(undo.undoText(), "Move Prompt");
            undo.undo();
            EXPECT_EQ(names(), "ABCD");
        }
    }
}

TEST_F(PromptsSettingsStateTest, EditACopyCutsTheTitleAndWritesTheTopicAsPlainText)
{
    savePrompts({"A"});
    makeState().selectRow(Row::ostrel(PromptsSettingsState::ostrelPrompts().front().id));
    // A copy, so the changes below do not touch the library's own prompt.
    Prompt builtin = PromptsSettingsState::ostrelPrompts().front();
    // 70 characters; the 60th is an e with a combining accent, kept whole.
    builtin.title = std::string(59, 't') + "e\xCC\x81" + std::string(10, 'x');
    // Counted as 59 + 1 + 10 graphemes, while the string has 59 + 3 + 10 = 72 bytes. A cut at 60
    // bytes would split the accented letter; the expected name has 60 graphemes in 62 bytes.
    ASSERT_EQ(graphemeCount(std::string_view(builtin.title)), 70u);
    builtin.body = "About {topic}: what changed in {topic}? {Topic} stays.";
    builtin.kind = PromptKind::needle;
    state->editCopy(builtin);

    const SavedPrompt& copy = model->promptBank().prompts().back();
    EXPECT_EQ(copy.name, std::string(59, 't') + "e\xCC\x81");
    // Both placeholders are rewritten, not just the first, and the match minds case, so {Topic}
    // keeps its braces.
    EXPECT_EQ(copy.text, "About [topic]: what changed in [topic]? {Topic} stays.");
    EXPECT_EQ(copy.kind, PromptKind::needle);
    EXPECT_EQ(state->selection(), Row::mine(copy.id));
    EXPECT_EQ(state->focusText(), copy.id);
    EXPECT_EQ(undo.undoText(), "New Prompt");

    state->selectRow(Row::mine(idOf("A")));
    EXPECT_FALSE(state->focusText()) << "focus is asked only while the new prompt stays selected";
}

TEST_F(PromptsSettingsStateTest, UndoingADeleteRestoresThePromptAndTheModelsChoiceButNotThePanesSelection)
{
    savePrompts({"A", "B", "C"});
    makeState().selectRow(Row::mine(idOf("B")));
    const Uuid b = idOf("B");
    // Index 1 is B, the prompt about to be deleted, so the model's choice and the pane's selection
    // start out on the same prompt.
    model->setPrompt(model->myPrompts().at(1));
    state->deletePrompt(b);
    EXPECT_FALSE(model->selectedPrompt()) << "the deleted prompt is no longer the model's choice";
    EXPECT_EQ(selectedName(), "C");

    undo.undo();
    EXPECT_EQ(names(), "ABC");
    // Deleting B moved the pane to C, and it stays there; only the model's own choice goes back to
    // B.
    EXPECT_EQ(selectedName(), "C");
    ASSERT_TRUE(model->selectedPrompt());
    EXPECT_EQ(model->selectedPrompt()->origin.savedId, b);
}

TEST_F(PromptsSettingsStateTest, AddingSelectsTheNewPromptAndUndoingItFallsBackToTheFirst)
{
    makeState().shown();
    EXPECT_FALSE(state->selection()) << "no saved prompts: nothing is selected, not even a built-in one";
    state->selectRow(Row::ostrel(PromptsSettingsState::ostrelPrompts().front().id));
    // The flag says which list is asking, true for the saved one. With a built-in prompt selected,
    // the saved list has no row to highlight and the other list has one.
    EXPECT_FALSE(state->rowSelection(true));
    EXPECT_TRUE(state->rowSelection(false));
    state->selectRow(std::nullopt);
    EXPECT_TRUE(state->selectedOstrel()) << "a click on an empty area keeps the selection";

    state->addPrompt();
    ASSERT_EQ(model->promptBank().prompts().size(), 1u);
    // Copied out of the bank, since the undo below removes the prompt while its values are still
    // of use.
    const SavedPrompt added = model->promptBank().prompts().front();
    EXPECT_EQ(added.name, "");
    EXPECT_EQ(added.text, "");
    EXPECT_EQ(added.kind, PromptKind::holistic);
    EXPECT_EQ(added.created, added.changed);
    EXPECT_EQ(state->selection(), Row::mine(added.id));
    EXPECT_EQ(state->focusText(), added.id);
    undo.undo();
    EXPECT_FALSE(state->selection()) << "the only one is gone";

    savePrompts({"A"});
    // The bank was filled directly and not through the state, so the state has to be told before a
    // row of the new list is selected.
    state->listMayHaveChanged();
    state->selectRow(Row::mine(idOf("A")));
    state->addPrompt();
    EXPECT_EQ(names(), "A_") << "an empty prompt stays at the end";
    undo.undo();
    EXPECT_EQ(selectedName(), "A");
}

TEST_F(PromptsSettingsStateTest, WithoutAnUndoStackChangesHappenButAreNotRegistered)
{
    savePrompts({"A", "B"});
    makeState(nullptr).shown();
    state->setName(idOf("A"), "Alpha");
    state->selectRow(Row::mine(idOf("B")));
    state->deletePrompt(idOf("B"));
    EXPECT_EQ(names(), "Alpha");
    // The fixture's stack stays empty although the home knows it: the state registers steps with
    // the stack it was given, and here that is null.
    EXPECT_EQ(undo.count(), 0);
}

TEST_F(PromptsSettingsStateTest, AnIdTheBankNoLongerHoldsChangesNothing)
{
    savePrompts({"A"});
    makeState().shown();
    const Uuid gone = Uuid::random();
    state->deletePrompt(gone);
    state->setKind(SavedPrompt{gone, "x", "y", PromptKind::needle, Date{}, Date{}}, PromptKind::holistic);
    // With no prompt in the bank to ask, the kind comes from the value passed in; a name asked for
    // by id alone comes back empty.
    EXPECT_EQ(state->kind(SavedPrompt{gone, "x", "y", PromptKind::needle, Date{}, Date{}}), PromptKind::needle);
    EXPECT_EQ(state->name(gone), "");
    EXPECT_EQ(names(), "A");
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(selectedName(), "A");
}

}  // namespace
}  // namespace ostrel::test
