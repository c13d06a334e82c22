/*
 * Lets a focused button react to Return and Enter through an event filter that sees its events
 * first. The filter is a child of the button, so it lives exactly as long as the reference it
 * holds.
 */
#include "app/style/ButtonKeys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace ostrel {

namespace {

class ReturnPresses final : public QObject {
public:
    explicit ReturnPresses(QAbstractButton& button) : QObject(&button), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &button_ || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Enter on the number pad carries KeypadModifier, which must not count as a held modifier.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (!button_.isEnabled() || !button_.hasFocus())
            return false;
        event->accept();
        // A held key clicks once; its repeats are still consumed below, so they reach no default
        // button.
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
            button_.click();
        return true;
    }

private:
    QAbstractButton& button_;
};

}  // namespace

void ButtonKeys::install(QAbstractButton& button)
{
    button.installEventFilter(new ReturnPresses(button));
}

}  // namespace ostrel
