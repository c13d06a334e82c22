/*
 * Builds the accessible interface of an action held by a menu or menu bar. menuItemAccessible()
 * picks the holder, and the item it returns reads the action and that holder afresh at each
 * question, so a changed title, shortcut or state needs no update here. The accelerator text and
 * the key bindings come from one helper, which keeps them the same.
 */
#include "app/style/MenuItemAccessible.h"

#include "app/style/KeyNames.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace ostrel {

namespace {

// The title without its mnemonic marks: "&File" is File, "&&" an ampersand.
QString withoutMnemonic(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A mark is dropped; the character after it (a doubled mark among them) is kept.
        if (text[i] == QLatin1Char('&') && ++i == text.size())
            break;
        plain += text[i];
    }
    return plain;
}

class MenuItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItem(QWidget* owner, QAction* action) : action_(action), owner_(owner) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed because the result travels as a void pointer: with two base classes,
        // the action interface need not lie at the address of `this`.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // Turns false once either the action or its holder is destroyed, since both are held by
    // guarded pointers.
    bool isValid() const override { return action_ && owner_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override
    {
        if (!owner_)
            return nullptr;
        const QWidget* window = owner_->window();
        // Null as well while the holder's window has no native window yet.
        return window != nullptr ? window->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner_.data()); }
    // A submenu is the only child an item can have.
    int childCount() const override { return action_ && action_->menu() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0 && childCount() == 1)
            return QAccessible::queryAccessibleInterface(action_->menu());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compared by the menu the interface stands for, not by the interface's own address.
        if (child != nullptr && action_ && child->role() == QAccessible::PopupMenu && child->object() == action_->menu())
            return 0;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* submenu = child(0);
        // The point is in screen coordinates, as rect() is; an item without a submenu has nothing
        // to find.
        return submenu != nullptr && submenu->rect().contains(x, y) ? submenu : nullptr;
    }

    QRect rect() const override
    {
        if (!action_)
            return {};
        // actionGeometry() answers in the holder's coordinates, while screen readers want the
        // screen's: an item at (10, 0) in a bar whose corner is at (100, 50) is reported at (110,
        // 50).
        if (auto* bar = qobject_cast<QMenuBar*>(owner_.data()))
            return bar->actionGeometry(action_).translated(bar->mapToGlobal(QPoint(0, 0)));
        if (auto* menu = qobject_cast<QMenu*>(owner_.data()))
            return menu->actionGeometry(action_).translated(menu->mapToGlobal(QPoint(0, 0)));
        return {};
    }

    QAccessible::Role role() const override
    {
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!action_)
            return state;
        QWidget* owner = owner_;
        // An item goes unseen in two ways: its whole menu is closed, or the action itself is
        // hidden in an open one.
        if (owner != nullptr && (!owner->testAttribute(Qt::WA_WState_Visible) || !action_->isVisible()))
            state.invisible = true;
        // Focus here means the item highlighted in its holder; an action is no widget and cannot
        // hold the keyboard focus itself.
        if (auto* menu = qobject_cast<QMenu*>(owner))
            state.focused = menu->activeAction() == action_;
        else if (auto* bar = qobject_cast<QMenuBar*>(owner))
            state.focused = bar->activeAction() == action_;
        if (owner != nullptr && owner->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, owner))
            state.hotTracked = true;
        // A separator is reported as disabled even though its action may be enabled.
        state.disabled = action_->isSeparator() || !action_->isEnabled();
        state.checked = action_->isChecked();
        state.checkable = action_->isCheckable();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!action_)
            return {};
        switch (kind) {
        case QAccessible::Name: return withoutMnemonic(action_->text());
        case QAccessible::Accelerator: return keys();
        default: return {};
        }
    }
    // The title belongs to the action, so a name set from outside is ignored.
    void setText(QAccessible::Text, const QString&) override {}

    QStringList actionNames() const override
    {
        if (!action_ || action_->isSeparator())
            return {};
        // One action per item: opening for an item with a submenu, pressing for the rest.
        // keyBindingsForAction() checks names against this list.
        return {action_->menu() != nullptr ? showMenuAction() : pressAction()};
    }

    void doAction(const QString& name) override
    {
        if (!action_ || !action_->isEnabled())
            return;
        if (name == pressAction()) {
            action_->trigger();
            return;
        }
        if (name != showMenuAction())
            return;
        // The same action works both ways: an open submenu is closed, and for a closed one the
        // holder is told to make the item its active one.
        if (action_->menu() != nullptr && action_->menu()->isVisible()) {
            action_->menu()->hide();
        } else if (auto* bar = qobject_cast<QMenuBar*>(owner_.data())) {
            bar->setActiveAction(action_);
        } else if (auto* menu = qobject_cast<QMenu*>(owner_.data())) {
            menu->setActiveAction(action_);
        }
    }

    // The keys that reach the item, as its accelerator says them: the bridge offers these
    // first, so both ways of asking hear the same.
    QStringList keyBindingsForAction(const QString& name) const override
    {
        const QString reached = keys();
        // A name the item does not offer gets no keys: asking for the press action of an item with
        // a submenu gives an empty list.
        if (reached.isEmpty() || !actionNames().contains(name))
            return {};
        return {reached};
    }

private:
    // The item's shortcut as the menus draw it, else the mnemonic of its title ("Alt+F").
    QString keys() const
    {
        // The shortcut wins over the mnemonic: "&Save" with Ctrl+S is told as Ctrl+S alone.
        const QKeySequence shortcut = action_->shortcut();
        if (!shortcut.isEmpty())
            return keyNames(shortcut);
        const QKeySequence mnemonic = QKeySequence::mnemonic(action_->text());
        // A title without a mark has no mnemonic, and the empty string then tells text() and
        // keyBindingsForAction() that there are no keys.
        return mnemonic.isEmpty() ? QString() : keyNames(mnemonic);
    }

    // Neither is owned. The holder is fixed when the item is made and does not change if the
    // action is later shown in another menu.
    QPointer<QAction> action_;
    QPointer<QWidget> owner_;
};

// The menu or menu bar the item is met in: the one on screen, where it is held by several
// (the same action in every window's menus), else the first.
QWidget* holderOf(const QAction& action)
{
    QWidget* first = nullptr;
    for (QObject* each : action.associatedObjects()) {
        auto* holder = qobject_cast<QWidget*>(each);
        // An action can also sit in a tool bar or button; those are passed over. An associated
        // object that is no widget casts to null, fails both tests and is skipped too.
        if (qobject_cast<QMenu*>(holder) == nullptr && qobject_cast<QMenuBar*>(holder) == nullptr)
            continue;
        // The first visible holder ends the search; the fallback is kept only for when all of them
        // are closed.
        if (holder->isVisible())
            return holder;
        if (first == nullptr)
            first = holder;
    }
    return first;
}

}  // namespace

QAccessibleInterface* menuItemAccessible(const QString& className, QObject* object)
{
    // Asked with each class of the object's in turn, an action of any kind comes here as one.
    if (className != QLatin1String("QAction"))
        return nullptr;
    auto* action = qobject_cast<QAction*>(object);
    if (action == nullptr)
        return nullptr;
    QWidget* holder = holderOf(*action);
    // An action held by no menu gets null, which leaves it to Qt's other factories.
    return holder != nullptr ? new MenuItem(holder, action) : nullptr;
}

}  // namespace ostrel
