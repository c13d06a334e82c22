/*
 * Keeps one cached set of Undo and Redo titles and enabled states, worked out again from the focus
 * widget and the active window. Showing and acting follow the same rule: an editable field in that
 * window goes first while its own history has a step, else the window's stack is used. An event
 * filter on the application applies the field's half of that rule to the undo and redo keys.
 */
#include "app/shell/UndoMenuState.h"

#include "app/shell/MainWindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUndoStack>

namespace ostrel {

UndoMenuState::UndoMenuState(StackOf stackOf, bool watch, QObject* parent)
    : QObject(parent), stackOf_(stackOf ? std::move(stackOf) : StackOf(defaultStackOf))
{
    // Without watching there is no event filter either, so the keys keep Qt's own handling.
    if (!watch)
        return;
    // The idle moment after each batch of events stands in for "after every handled event".
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &UndoMenuState::refresh);
    connect(qApp, &QApplication::focusChanged, this, &UndoMenuState::refresh);
    qApp->installEventFilter(this);
}

bool UndoMenuState::keyGoesToWindow(QWidget* focus, const QKeyEvent& key)
{
    QWidget* editing = editingWidget(focus);
    if (editing == nullptr)
        return false;
    const History field = historyOf(editing);
    // Undo and redo are judged apart: a field with typing to undo but nothing to redo keeps the
    // undo key and gives up the redo key.
    if (key.matches(QKeySequence::Undo))
        return !field.canUndo;
    if (key.matches(QKeySequence::Redo))
        return !field.canRedo;
    return false;
}

bool UndoMenuState::eventFilter(QObject* watched, QEvent* event)
{
    // A text widget claims its undo and redo keys before any shortcut sees them, whether or
    // not it has a step; left unclaimed they reach the Edit menu's items.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        keyGoesToWindow(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event))) {
        // Returning true keeps the event from the widget, which would accept it and so claim the
        // key. Left ignored, it lets Qt go on to match the key against shortcuts.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QUndoStack* UndoMenuState::defaultStackOf(QWidget* window)
{
    if (auto* main = qobject_cast<MainWindow*>(window))
        return main->undoStack();
    // Only direct children are searched, so a stack held by some nested widget is not taken for
    // the window's own.
    return window == nullptr ? nullptr : window->findChild<QUndoStack*>(QString(), Qt::FindDirectChildrenOnly);
}

QWidget* UndoMenuState::editingWidget(QWidget* focus)
{
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return line->isReadOnly() ? nullptr : line;
    // A text area with its undo history switched off counts as not editing, so the window's stack
    // serves it. A line edit has no such switch and is tested for read-only alone.
    if (auto* area = qobject_cast<QTextEdit*>(focus))
        return area->isReadOnly() || !area->isUndoRedoEnabled() ? nullptr : area;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return plain->isReadOnly() || !plain->isUndoRedoEnabled() ? nullptr : plain;
    return nullptr;
}

UndoMenuState::History UndoMenuState::historyOf(QWidget* editing)
{
    if (auto* line = qobject_cast<QLineEdit*>(editing))
        return {line->isUndoAvailable(), line->isRedoAvailable()};
    if (auto* area = qobject_cast<QTextEdit*>(editing))
        return {area->document()->isUndoAvailable(), area->document()->isRedoAvailable()};
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editing))
        return {plain->document()->isUndoAvailable(), plain->document()->isRedoAvailable()};
    return {};
}

UndoMenuState::Values UndoMenuState::valuesFor(QWidget* focus, QWidget* window) const
{
    Values values;
    if (window == nullptr)
        return values;
    if (const QUndoStack* stack = stackOf_(window)) {
        values.canUndo = stack->canUndo();
        values.canRedo = stack->canRedo();
        // A step named "Move" gives "Undo Move"; one without text keeps the plain title.
        if (values.canUndo && !stack->undoText().isEmpty())
            values.undoTitle = QStringLiteral("Undo ") + stack->undoText();
        if (values.canRedo && !stack->redoText().isEmpty())
            values.redoTitle = QStringLiteral("Redo ") + stack->redoText();
    }
    // A text field's own typing comes first and is never named; with nothing of its own to
    // undo or redo the window's steps show through, as the step that made the field (a new
    // prompt) is undone from the field it focused.
    if (QWidget* editing = editingWidget(focus); editing != nullptr && editing->window() == window) {
        // The field only switches values on, never off, so the two items may speak for different
        // owners: with typing to undo but nothing to redo, Undo is the field's while Redo still
        // shows the stack's step.
        const History field = historyOf(editing);
        if (field.canUndo) {
            values.canUndo = true;
            values.undoTitle = QStringLiteral("Undo");
        }
        if (field.canRedo) {
            values.canRedo = true;
            values.redoTitle = QStringLiteral("Redo");
        }
    }
    return values;
}

void UndoMenuState::refresh()
{
    apply(valuesFor(QApplication::focusWidget(), QApplication::activeWindow()));
}

bool UndoMenuState::apply(const Values& values)
{
    // Refreshing happens at every idle moment, so without this test changed would be emitted each
    // time.
    if (values == values_)
        return false;
    // Stored before the signal, so that a slot reading values() gets the new set.
    values_ = values;
    emit changed();
    return true;
}

void UndoMenuState::undo()
{
    step(&QUndoStack::undo, "undo", &History::canUndo);
}

void UndoMenuState::redo()
{
    step(&QUndoStack::redo, "redo", &History::canRedo);
}

// The three arguments name one direction in three ways: the stack's method, the widget's slot and
// the history flag that decides between them.
void UndoMenuState::step(void (QUndoStack::*onStack)(), const char* onWidget, bool History::*fieldCan)
{
    QWidget* window = QApplication::activeWindow();
    if (window == nullptr)
        return;
    QWidget* editing = editingWidget(QApplication::focusWidget());
    // The history is read anew, as values_ may be older than the last keystroke. The slot is
    // called by name because the three text widgets share no base class that declares undo and
    // redo.
    if (editing != nullptr && editing->window() == window && historyOf(editing).*fieldCan)
        QMetaObject::invokeMethod(editing, onWidget);
    else if (QUndoStack* stack = stackOf_(window))
        (stack->*onStack)();
    // Updates the items at once, which also covers an object that is not watching.
    refresh();
}

}  // namespace ostrel
