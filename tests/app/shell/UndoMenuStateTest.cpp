/*
 * Checks where the Undo and Redo menu items take their titles and state from, and where the
 * commands and keys go: to the focused editing field while it has history of its own, else to the
 * window's QUndoStack. Most tests push named steps, type into a field and compare what valuesFor()
 * gives for a focus widget and a window. The last one works on the live active window through
 * refresh(), undo() and redo(), so it needs focus and activation to be delivered first.
 */
#include "app/shell/UndoMenuState.h"

#include "app/support/AppTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// A window with an undo stack of its own, a text field, a text area with no typing yet and a
// read-only text area.
struct UndoWindow {
    // The window comes first because the other members are made with it as their parent; it also
    // deletes them.
    QWidget window;
    QUndoStack* stack = new QUndoStack(&window);
    QLineEdit* field = new QLineEdit(&window);
    QPlainTextEdit* fresh = new QPlainTextEdit(&window);
    QPlainTextEdit* readOnly = new QPlainTextEdit(&window);

    UndoWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(fresh);
        layout->addWidget(readOnly);
        readOnly->setReadOnly(true);
        readOnly->setPlainText(QStringLiteral("transcript"));
    }
    // The command does nothing when undone or redone; only its name and its place in the stack
    // matter. The stack owns it.
    void pushStep(const QString& name) { stack->push(new QUndoCommand(name)); }
};

UndoMenuState::Values values(QString undo, QString redo, bool canUndo, bool canRedo)
{
    return {std::move(undo), std::move(redo), canUndo, canRedo};
}

TEST(UndoMenuState, TheSourceIsTheEditingFieldElseTheWindowsStack)
{
    UndoWindow w;
    UndoMenuState state({}, false);
    w.pushStep(QStringLiteral("Redact"));
    w.field->insert(QStringLiteral("typed"));  // setText would clear the history

    struct Row {
        const char* name;
        QWidget* focus;
        QWidget* window;
        UndoMenuState::Values expected;
    };
    // At this point the stack has one step, the field has one piece of typing, and the other two
    // have nothing to undo. The field's own undo keeps the plain title, while a step from the
    // stack adds its name, as in "Undo Redact".
    const Row rows[] = {
        {"no active window", w.field, nullptr, values("Undo", "Redo", false, false)},
        {"the editing field keeps its own history", w.field, &w.window, values("Undo", "Redo", true, false)},
        {"a field with nothing of its own to undo shows the window's step", w.fresh, &w.window,
         values("Undo Redact", "Redo", true, false)},
        {"read-only text falls through to the window", w.readOnly, &w.window,
         values("Undo Redact", "Redo", true, false)},
        {"no focus widget uses the window", nullptr, &w.window, values("Undo Redact", "Redo", true, false)},
    };
    for (const Row& row : rows) {
        const UndoMenuState::Values got = state.valuesFor(row.focus, row.window);
        EXPECT_EQ(got, row.expected) << row.name << ": got \"" << got.undoTitle.toStdString() << "\"/\""
                                     << got.redoTitle.toStdString() << "\" " << got.canUndo << got.canRedo;
    }

    // After an undo the redo names the step, and the undo goes back to its plain title.
    w.stack->undo();
    // Undo and redo find their source separately. With the field focused, undo is the field's and
    // plain, while redo is the window's and named, because the field has nothing to redo.
    EXPECT_EQ(state.valuesFor(nullptr, &w.window), values("Undo", "Redo Redact", false, true));
    EXPECT_EQ(state.valuesFor(w.field, &w.window), values("Undo", "Redo Redact", true, true))
        << "the field's typing first, the window's redo beside it";

    // A window with no stack at all.
    QWidget bare;
    EXPECT_EQ(state.valuesFor(nullptr, &bare), values("Undo", "Redo", false, false));
}

TEST(UndoMenuState, TheKeysGoToTheWindowWhenTheFieldHasNothingOfItsOwn)
{
    UndoWindow w;
    w.field->insert(QStringLiteral("typed"));
    // Qt offers a key to the focus widget as a ShortcutOverride before it tries shortcuts, so the
    // events here are of that type.
    const QKeyEvent undo(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    const QKeyEvent redo(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    const QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier);
    struct Row {
        const char* name;
        QWidget* focus;
        // A reference to one of the events above, which outlive the rows.
        const QKeyEvent& key;
        bool toWindow;
    };
    // True is kept for an editing field that has nothing of its own in the asked direction:
    // "typed" can be undone but not redone, so the same field gives false for undo and true for
    // redo. False also covers read-only text, no focus and unrelated keys.
    const Row rows[] = {
        {"undo in a field with typing", w.field, undo, false},
        {"redo in a field with nothing to redo", w.field, redo, true},
        {"undo in a field nobody typed in", w.fresh, undo, true},
        {"another key in that field", w.fresh, other, false},
        {"undo in read-only text", w.readOnly, undo, false},
        {"no focus", nullptr, undo, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(UndoMenuState::keyGoesToWindow(row.focus, row.key), row.toWindow) << row.name;
}

TEST(UndoMenuState, WritesOnlyWhenSomethingChanged)
{
    UndoWindow w;
    // The function passed in gives this stack for whatever window it is asked about. The other
    // tests pass an empty one, and the stack that is the window's child is still found.
    UndoMenuState state([&w](QWidget*) { return w.stack; }, false);
    const SignalCount changes(&state, &UndoMenuState::changed);

    EXPECT_FALSE(state.apply(state.valuesFor(nullptr, &w.window))) << "an empty stack shows the initial values";
    w.pushStep(QStringLiteral("Unredact"));
    EXPECT_TRUE(state.apply(state.valuesFor(nullptr, &w.window)));
    EXPECT_FALSE(state.apply(state.valuesFor(nullptr, &w.window)));
    // Three calls to apply() but one signal: the first matches the initial values and the third
    // repeats the second.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(state.values().undoTitle.toStdString(), "Undo Unredact");
}

TEST(UndoMenuState, UndoActsOnTheActiveWindowsStack)
{
    UndoWindow w;
    UndoMenuState state({}, false);
    w.pushStep(QStringLiteral("Redact All"));
    w.window.show();
    w.window.activateWindow();
    w.readOnly->setFocus();
    // Focus and activation arrive as events, and refresh() depends on both.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &w.window);

    state.refresh();
    EXPECT_EQ(state.values().undoTitle.toStdString(), "Undo Redact All");
    state.undo();
    EXPECT_EQ(w.stack->index(), 0);
    // No refresh() comes between, so undo() itself has to leave the values up to date.
    EXPECT_EQ(state.values(), values("Undo", "Redo Redact All", false, true));
    state.redo();
    EXPECT_EQ(w.stack->index(), 1);

    // Typing in the field: its undo is the field's, and the window's stack stays.
    w.field->setFocus();
    // insert() is recorded as an edit that can be undone, so the field now comes before the stack,
    // which still stands at 1.
    w.field->insert(QStringLiteral("abc"));
    QApplication::processEvents();
    state.refresh();
    EXPECT_EQ(state.values(), values("Undo", "Redo", true, false));
    state.undo();
    EXPECT_EQ(w.field->text().toStdString(), "");
    EXPECT_EQ(w.stack->index(), 1);

    // The field's typing undone, the window's step is next, from the same field.
    QApplication::processEvents();
    state.refresh();
    // Mixed sources again: undo is the window's named step, redo is the field's typing and so has
    // the plain title.
    EXPECT_EQ(state.values(), values("Undo Redact All", "Redo", true, true));
    state.undo();
    EXPECT_EQ(w.stack->index(), 0);
    EXPECT_EQ(w.field->text().toStdString(), "");
    // Redo takes the field's own first, then the window's.
    state.redo();
    // The stack still at 0 shows that one redo() acts on one source and does not run on into the
    // window's step.
    EXPECT_EQ(w.field->text().toStdString(), "abc");
    EXPECT_EQ(w.stack->index(), 0);
    state.redo();
    EXPECT_EQ(w.stack->index(), 1);
}

}  // namespace
