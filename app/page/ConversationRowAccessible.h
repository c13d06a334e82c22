#pragma once

// One conversation row of the sidebar's list as screen readers meet it: a list item named by
// the row's label, selected while it is the open conversation, pressed to open it. It stands
// for its conversation wherever the list shows it, through every filter that keeps it listed;
// once the conversation leaves the list it is no longer valid.

#include <QAccessibleInterface>
#include <QModelIndex>
#include <QPointer>

#include <string>

namespace ostrel {

class ConversationListView;

class ConversationRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ConversationRowAccessible(ConversationListView* view, std::string conversation);

    const std::string& conversation() const { return conversation_; }
    // The model index of the conversation's row now, or an invalid one once it is not listed.
    QModelIndex index() const;

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ConversationListView> view_;
    std::string conversation_;
};

}  // namespace ostrel
