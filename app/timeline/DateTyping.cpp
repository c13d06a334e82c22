/*
 * Filters key presses and focus loss of the watched date fields, holding the state of one typing
 * session between events. A printable key over a fully selected text opens the session in typed(),
 * which saves the field's range and widens it; finish() puts that range back. Apart from the
 * session, the last key let through is remembered, so that a separator the field has already
 * stepped past can be swallowed.
 */
#include "app/timeline/DateTyping.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace ostrel {

void DateTyping::watch(QDateEdit* edit)
{
    edit->installEventFilter(this);
}

void DateTyping::finish()
{
    QDateEdit* edit = typingIn_;
    typingIn_ = nullptr;
    if (edit != nullptr)
        edit->setDateRange(lowest_, highest_);
}

bool DateTyping::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QDateEdit*>(watched);
    if (edit != nullptr) {
        if (event->type() == QEvent::FocusOut && edit == typingIn_)
            finish();
        else if (event->type() == QEvent::KeyPress && typed(edit, *static_cast<const QKeyEvent*>(event)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool DateTyping::typed(QDateEdit* edit, const QKeyEvent& key)
{
    const QString text = key.text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!printable) {
        // Return reaches the field's owner after the field: the date is whole by then.
        if (edit == typingIn_ && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter))
            finish();
        lastWasDigit_ = false;
        return false;
    }
    const auto* line = edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (line != nullptr && edit->sectionCount() > 1 && line->hasSelectedText() &&
        line->selectedText() == line->text()) {
        // Ends any open session first, so that the range saved below is the field's own and not a
        // widened one.
        finish();
        typingIn_ = edit;
        lowest_ = edit->minimumDate();
        highest_ = edit->maximumDate();
        // For example, 2021-03-10 to 2023-06-05 becomes 2021-01-01 to 2023-12-31.
        edit->setDateRange(QDate(lowest_.year(), 1, 1), QDate(highest_.year(), 12, 31));
        edit->setSelectedSection(edit->sectionAt(0));
        lastWasDigit_ = false;
    }
    const QChar typedChar = text.at(0);
    const bool separator = !typedChar.isLetterOrNumber();
    // lastSection_ was read before the digit reached the field, so a different index now means the
    // field has moved on since.
    if (separator && lastWasDigit_ && lastEdit_ == edit && edit->currentSectionIndex() != lastSection_) {
        lastWasDigit_ = false;
        return true;
    }
    lastEdit_ = edit;
    lastSection_ = edit->currentSectionIndex();
    lastWasDigit_ = typedChar.isDigit();
    return false;
}

}  // namespace ostrel
