/*
 * Sends the focused editable field its own copy of a key press that is also a shortcut, and
 * answers true so that the command can stand back. Read-only fields count as not editing, so their
 * keys stay with the command.
 */
#include "app/shell/TextEditing.h"

#include "app/shell/EventContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ostrel {

bool TextEditing::focusEditsText()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return !line->isReadOnly();
    if (auto* area = qobject_cast<QTextEdit*>(focus))
        return !area->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return !plain->isReadOnly();
    return false;
}

bool TextEditing::takesKeyEquivalent()
{
    const QKeyEvent* key = EventContext::currentKeyEvent();
    if (key == nullptr || key->type() == QEvent::KeyRelease || !EventContext::keyEventInDispatch())
        return false;
    if (!focusEditsText())
        return false;
    // The copy is a KeyPress whatever non-release type the original had, with its key, modifiers,
    // text and repeat state unchanged.
    QKeyEvent press(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                    static_cast<quint16>(key->count()));
    // The result of sending is not looked at: the key counts as taken even when the field ignores
    // it.
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    return true;
}

}  // namespace ostrel
