/*
 * Checks what code can learn about the key event being handled: whether one is in dispatch, and
 * whether a focused text field takes the key before a command acts on it. Small widgets ask the
 * question from inside their own handlers and keep the answer, which the tests read after
 * sendEvent returns. The record is kept per thread, so the last test delivers an event on a second
 * thread in the middle of a key press.
 */
#include "app/shell/EventContext.h"
#include "app/shell/TextEditing.h"

#include "app/style/Motion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcutEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace ostrel;

namespace {

// Records, while it handles an event, what the context says.
class Probe : public QWidget {
public:
    std::vector<bool> duringKeys;
    std::vector<bool> duringMouse;
    // Filled on key presses only, which is why the test expects one entry here and two in
    // duringKeys.
    std::vector<bool> motionSaw;

protected:
    void keyPressEvent(QKeyEvent*) override
    {
        duringKeys.push_back(EventContext::keyEventInDispatch());
        motionSaw.push_back(Motion::keyEventInDispatch());
    }
    void keyReleaseEvent(QKeyEvent*) override { duringKeys.push_back(EventContext::keyEventInDispatch()); }
    void mousePressEvent(QMouseEvent*) override { duringMouse.push_back(EventContext::keyEventInDispatch()); }
};

}  // namespace

TEST(EventContext, KnowsWhenAKeyIsInDispatch)
{
    Probe probe;
    EXPECT_FALSE(EventContext::keyEventInDispatch());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QApplication::sendEvent(&probe, &press);
    QApplication::sendEvent(&probe, &release);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&probe, &click);
    EXPECT_EQ(probe.duringKeys, std::vector<bool>({true, true}));
    EXPECT_EQ(probe.motionSaw, std::vector<bool>({true}));
    EXPECT_EQ(probe.duringMouse, std::vector<bool>({false}));
    // sendEvent returns after the handler has run, so the key is over by now and no event may be
    // left on record.
    EXPECT_FALSE(EventContext::keyEventInDispatch());
    EXPECT_EQ(EventContext::currentKeyEvent(), nullptr);
}

namespace {

// A command whose shortcut is also an editing key: it acts unless a text field takes it.
class Command : public QWidget {
public:
    int ran = 0;
    bool taken = false;

protected:
    // QWidget has no handler of its own for Shortcut events, so they are caught here; every other
    // event, key presses included, goes on to the base class.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut) {
            // The question is also the action: when the answer is true, the focused field has
            // received the key and edited its text.
            taken = TextEditing::takesKeyEquivalent();
            if (!taken)
                ++ran;
            return true;
        }
        return QWidget::event(event);
    }
    void keyPressEvent(QKeyEvent*) override
    {
        taken = TextEditing::takesKeyEquivalent();
        if (!taken)
            ++ran;
    }
};

}  // namespace

TEST(TextEditing, AnEditableFieldKeepsTheKey)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    layout->addWidget(field);
    auto* command = new Command;
    layout->addWidget(command);
    window.show();
    window.activateWindow();
    // The window must be shown and active before focus can move between the field and the command.
    QApplication::processEvents();

    struct Case {
        bool focusField;
        bool readOnly;
        bool taken;
    };
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        field->setText(QStringLiteral("abc"));
        field->setReadOnly(c.readOnly);
        // With the cursor at the end and nothing selected, Backspace removes just the last letter,
        // so "abc" becomes "ab".
        field->end(false);
        if (c.focusField)
            field->setFocus();
        else
            command->setFocus();
        QApplication::processEvents();
        command->ran = 0;
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        // Sent to the command even when the field has the focus, so a changed text shows that the
        // key was passed on to the field.
        QApplication::sendEvent(command, &backspace);
        EXPECT_EQ(command->taken, c.taken) << c.focusField << c.readOnly;
        EXPECT_EQ(command->ran, c.taken ? 0 : 1);
        EXPECT_EQ(field->text().toStdString(), c.taken ? "ab" : "abc");
    }
    // A menu shortcut arrives as a Shortcut event after its key's ShortcutOverride: the
    // field still takes that key.
    field->setText(QStringLiteral("abc"));
    // The last case above left the field editable, so it can take the key here.
    field->end(false);
    field->setFocus();
    QApplication::processEvents();
    command->ran = 0;
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(field, &override);
    QShortcutEvent shortcut(QKeySequence(Qt::Key_Backspace), 1, false);
    QApplication::sendEvent(command, &shortcut);
    EXPECT_TRUE(command->taken);
    EXPECT_EQ(field->text().toStdString(), "ab");

    // Outside any key event nothing is taken.
    field->setReadOnly(false);
    field->setFocus();
    // The field is focused and editable, as in the case where it took the key, so only the missing
    // key event makes the answer false.
    EXPECT_FALSE(TextEditing::takesKeyEquivalent());
}

namespace {

// Answers, on the thread that delivers an event to it, what that thread's context says.
class ThreadProbe : public QObject {
public:
    // Empty until a User event arrives, which tells "no key" apart from "never asked".
    std::optional<bool> sawKey;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            sawKey = EventContext::keyEventInDispatch();
        return QObject::event(event);
    }
};

// While it handles a key, another thread delivers an event of its own and ends it.
class KeyThenThread : public QWidget {
public:
    std::optional<bool> otherThreadSawKey;
    bool stillInKey = false;

protected:
    void keyPressEvent(QKeyEvent*) override
    {
        std::thread other([this] {
            // Created inside the thread because sendEvent needs a receiver that lives in the
            // thread that calls it.
            ThreadProbe probe;
            QEvent user(QEvent::User);
            QCoreApplication::sendEvent(&probe, &user);
            otherThreadSawKey = probe.sawKey;
        });
        // The result may be read only after the join, and a std::thread destroyed without one ends
        // the program.
        other.join();
        // A record shared by both threads would have been changed by the other thread's event, and
        // this would read false.
        stillInKey = EventContext::keyEventInDispatch();
    }
};

}  // namespace

TEST(EventContext, EachThreadKeepsItsOwnRecord)
{
    KeyThenThread widget;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&widget, &press);
    // An empty optional is not equal to false, so this also fails if the other thread's event was
    // never delivered.
    EXPECT_EQ(widget.otherThreadSawKey, false);
    EXPECT_TRUE(widget.stillInKey);
}
