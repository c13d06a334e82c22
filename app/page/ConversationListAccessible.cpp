/*
 * Answers a screen reader's questions by asking the view at that moment, with no rows cached here.
 * Child numbers are places among the conversations, so model rows go through conversationOf()
 * first: with the card on top, model row 3 is child 2. The view makes and registers the row
 * interfaces; this class looks them up by id.
 */
#include "app/page/ConversationListAccessible.h"

#include "app/page/ConversationListView.h"
#include "app/page/ConversationRowAccessible.h"

namespace ostrel {

namespace {

QAccessibleInterface* listFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ostrel::ConversationListView"))
        if (auto* view = qobject_cast<ConversationListView*>(object))
            return new ConversationListAccessible(view);
    // Null tells Qt that this factory has no interface for the object, so others may be tried.
    return nullptr;
}

}  // namespace

ConversationListAccessible::ConversationListAccessible(ConversationListView* view)
    : QAccessibleWidget(view, QAccessible::List)
{
}

void ConversationListAccessible::install()
{
    // Each view's constructor comes through here; the static's initialiser runs once, so the
    // factory is not installed again.
    static const bool installed = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    (void)installed;
}

ConversationListView* ConversationListAccessible::view() const
{
    return static_cast<ConversationListView*>(widget());
}

int ConversationListAccessible::childCount() const
{
    return view()->conversationCount();
}

QAccessibleInterface* ConversationListAccessible::child(int index) const
{
    const QAccessible::Id id = view()->rowInterface(index);
    return id != 0 ? QAccessible::accessibleInterface(id) : nullptr;
}

int ConversationListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const ConversationRowAccessible*>(child);
    // Parent and index are asked only of a row that still calls itself valid, and a row of another
    // list gets -1.
    if (row == nullptr || !row->isValid() || row->parent() != this)
        return -1;
    return view()->conversationOf(row->index());
}

QAccessibleInterface* ConversationListAccessible::childAt(int x, int y) const
{
    // The reader gives screen coordinates, while indexAt() takes viewport ones.
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const int conversation = view()->conversationOf(view()->indexAt(local));
    return conversation >= 0 ? child(conversation) : nullptr;
}

QAccessibleInterface* ConversationListAccessible::focusChild() const
{
    if (!view()->hasFocus())
        return nullptr;
    const int conversation = view()->conversationOf(view()->currentIndex());
    return conversation >= 0 ? child(conversation) : nullptr;
}

}  // namespace ostrel
