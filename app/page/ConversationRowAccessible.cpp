/*
 * Answers a screen reader's questions about one conversation by looking its row up anew at each
 * call. The object keeps a guarded pointer to the view and the conversation's identifier, never a
 * model index, so filtering or reordering cannot leave it pointing at another row. Validity,
 * texts, rectangle, state and the press action all start from index(), and they give an empty or
 * invalid answer, or do nothing, once the view is gone or the conversation is not listed.
 */
#include "app/page/ConversationRowAccessible.h"

#include "app/page/ConversationListView.h"

#include <QItemSelectionModel>
#include <QWindow>

namespace ostrel {

ConversationRowAccessible::ConversationRowAccessible(ConversationListView* view, std::string conversation)
    : view_(view), conversation_(std::move(conversation))
{
}

QModelIndex ConversationRowAccessible::index() const
{
    return view_ ? view_->rowOfConversation(conversation_) : QModelIndex();
}

bool ConversationRowAccessible::isValid() const
{
    return index().isValid();
}

QWindow* ConversationRowAccessible::window() const
{
    return view_ && view_->window() ? view_->window()->windowHandle() : nullptr;
}

QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> ConversationRowAccessible::relations(
    QAccessible::Relation) const
{
    return {};
}

QAccessibleInterface* ConversationRowAccessible::parent() const
{
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

QString ConversationRowAccessible::text(QAccessible::Text kind) const
{
    if (!isValid())
        return {};
    switch (kind) {
    case QAccessible::Name: return index().data(Qt::AccessibleTextRole).toString();
    case QAccessible::Description: return index().data(Qt::AccessibleDescriptionRole).toString();
    default: return {};
    }
}

QRect ConversationRowAccessible::rect() const
{
    const QModelIndex row = index();
    // A valid row also proves that view_ is not null, because index() gives an invalid one without
    // a view. The uses of view_ below depend on this test coming first.
    if (!row.isValid() || !view_->isVisible())
        return {};
    const QRect local = view_->visualRect(row);
    // visualRect() is in viewport coordinates while accessibility wants screen ones, so the corner
    // is mapped and the size kept.
    return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State ConversationRowAccessible::state() const
{
    QAccessible::State state;
    const QModelIndex row = index();
    if (!row.isValid()) {
        state.invalid = true;
        state.invisible = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    // A row scrolled out of the list, or in a list not on screen, is not showing.
    const QRect shown = view_->viewport()->rect();
    // A partly scrolled row still intersects the viewport and counts as showing.
    state.invisible = !view_->isVisible() || !shown.intersects(view_->visualRect(row));
    QItemSelectionModel* selection = view_->selectionModel();
    state.selected = selection != nullptr && selection->isSelected(row);
    // The list's current row has the keyboard only while the list has it.
    state.focused = view_->hasFocus() && view_->currentIndex() == row;
    return state;
}

void* ConversationRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast moves the pointer to the action base, whose address differs from that of the first
    // base; a bare `this` would become the wrong void pointer.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList ConversationRowAccessible::actionNames() const
{
    return {pressAction()};
}

void ConversationRowAccessible::doAction(const QString& name)
{
    // Pressing a row picks it as a click does: it becomes the list's current, selected row.
    if (const QModelIndex row = index(); name == pressAction() && row.isValid())
        view_->setCurrentIndex(row);
}

}  // namespace ostrel
