#include "app/shell/UndoMenuState.h"

#include "app/shell/MainWindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUndoStack>

namespace ostrel {

UndoMenuState::UndoMenuState(StackOf stackOf, bool watch, QObject* parent)
    : QObject(parent), stackOf_(stackOf ? std::move(stackOf) : StackOf(defaultStackOf))
{
    if (!watch)
        return;
    // The idle moment after each batch of events stands in for "after every handled event".
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &UndoMenuState::refresh);
    connect(qApp, &QApplication::focusChanged, this, &UndoMenuState::refresh);
}

QUndoStack* UndoMenuState::defaultStackOf(QWidget* window)
{
    if (auto* main = qobject_cast<MainWindow*>(window))
        return main->undoStack();
    return window == nullptr ? nullptr : window->findChild<QUndoStack*>(QString(), Qt::FindDirectChildrenOnly);
}

QWidget* UndoMenuState::editingWidget(QWidget* focus)
{
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return line->isReadOnly() ? nullptr : line;
    if (auto* area = qobject_cast<QTextEdit*>(focus))
        return area->isReadOnly() || !area->isUndoRedoEnabled() ? nullptr : area;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return plain->isReadOnly() || !plain->isUndoRedoEnabled() ? nullptr : plain;
    return nullptr;
}

UndoMenuState::Values UndoMenuState::valuesFor(QWidget* focus, QWidget* window) const
{
    Values values;
    if (window == nullptr)
        return values;
    // A text field keeps its own history; its items never name a step.
    if (QWidget* editing = editingWidget(focus); editing != nullptr && editing->window() == window) {
        if (auto* line = qobject_cast<QLineEdit*>(editing)) {
            values.canUndo = line->isUndoAvailable();
            values.canRedo = line->isRedoAvailable();
        } else if (auto* area = qobject_cast<QTextEdit*>(editing)) {
            values.canUndo = area->document()->isUndoAvailable();
            values.canRedo = area->document()->isRedoAvailable();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editing)) {
            values.canUndo = plain->document()->isUndoAvailable();
            values.canRedo = plain->document()->isRedoAvailable();
        }
        return values;
    }
    const QUndoStack* stack = stackOf_(window);
    if (stack == nullptr)
        return values;
    values.canUndo = stack->canUndo();
    values.canRedo = stack->canRedo();
    if (values.canUndo && !stack->undoText().isEmpty())
        values.undoTitle = QStringLiteral("Undo ") + stack->undoText();
    if (values.canRedo && !stack->redoText().isEmpty())
        values.redoTitle = QStringLiteral("Redo ") + stack->redoText();
    return values;
}

void UndoMenuState::refresh()
{
    apply(valuesFor(QApplication::focusWidget(), QApplication::activeWindow()));
}

bool UndoMenuState::apply(const Values& values)
{
    if (values == values_)
        return false;
    values_ = values;
    emit changed();
    return true;
}

void UndoMenuState::undo()
{
    step(&QUndoStack::undo, "undo");
}

void UndoMenuState::redo()
{
    step(&QUndoStack::redo, "redo");
}

void UndoMenuState::step(void (QUndoStack::*onStack)(), const char* onWidget)
{
    QWidget* window = QApplication::activeWindow();
    if (window == nullptr)
        return;
    if (QWidget* editing = editingWidget(QApplication::focusWidget()); editing != nullptr && editing->window() == window)
        QMetaObject::invokeMethod(editing, onWidget);
    else if (QUndoStack* stack = stackOf_(window))
        (stack->*onStack)();
    refresh();
}

}  // namespace ostrel
