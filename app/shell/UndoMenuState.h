#pragma once

// The Edit menu's Undo and Redo: their titles and enabled states follow the editable text
// widget that has the keyboard focus while it has something of its own to undo or redo,
// else the active window's undo stack, and are looked
// at again whenever the event loop goes idle and whenever the focus moves. A field is
// written, and `changed` emitted, only when a value really changes. The undo and redo keys
// follow the items: a text field with nothing of its own leaves them to the window.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QKeyEvent;
class QUndoStack;
class QWidget;

namespace ostrel {

class UndoMenuState : public QObject {
    Q_OBJECT
public:
    struct Values {
        QString undoTitle = QStringLiteral("Undo");
        QString redoTitle = QStringLiteral("Redo");
        bool canUndo = false;
        bool canRedo = false;
        bool operator==(const Values&) const = default;
    };
    // The undo stack of a top-level window; none when it has none.
    using StackOf = std::function<QUndoStack*(QWidget* window)>;

    // Starts watching at once unless `watch` is false (tests call refresh() themselves).
    explicit UndoMenuState(StackOf stackOf = {}, bool watch = true, QObject* parent = nullptr);

    const Values& values() const { return values_; }

    // What the items show for this focus widget and window.
    Values valuesFor(QWidget* focus, QWidget* window) const;
    // Reads the active window and the focus widget and applies what they show.
    void refresh();
    // Writes the fields that differ; true when one did.
    bool apply(const Values& values);

    // Undo or redo of whatever the items show now.
    void undo();
    void redo();

    // The window's own stack: the main window's, else one the window holds directly.
    static QUndoStack* defaultStackOf(QWidget* window);
    // Whether the undo or redo key pressed in `focus` is the window's to act on: the focus
    // edits text but has nothing of its own to undo (or redo).
    static bool keyGoesToWindow(QWidget* focus, const QKeyEvent& key);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a text widget can undo and redo of its own.
    struct History {
        bool canUndo = false;
        bool canRedo = false;
    };
    // The focus widget when it edits text and keeps its own undo.
    static QWidget* editingWidget(QWidget* focus);
    static History historyOf(QWidget* editing);
    // Runs the step on the widget or the stack that the items show.
    void step(void (QUndoStack::*onStack)(), const char* onWidget, bool History::*fieldCan);

    StackOf stackOf_;
    Values values_;
};

}  // namespace ostrel
