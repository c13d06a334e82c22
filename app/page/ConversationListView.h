#pragma once

// The sidebar's list of conversations: a list view over the sidebar's rows that tells screen
// readers of its conversation rows only (the sparse-history card's row holds no conversation)
// and keeps what it told them in step with every change of its rows. A row stands for its
// conversation: a filter that keeps the conversation listed keeps the row a reader holds, and
// one that drops it takes the row out of the readers' tree, told, before the list changes.

#include <QAccessible>
#include <QListView>
#include <QPersistentModelIndex>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ostrel {

class ConversationListModel;

class ConversationListView final : public QListView {
    Q_OBJECT
public:
    explicit ConversationListView(QWidget* parent = nullptr);
    ~ConversationListView() override;

    void setModel(QAbstractItemModel* model) override;
    ConversationListModel* rows() const;

    // The conversation rows, the card's row aside: how many there are, the model index of the
    // one at `conversation`, and the place among them of a model index (-1 for the card's row
    // or an index that is not one of this list's rows).
    int conversationCount() const;
    QModelIndex conversationIndex(int conversation) const;
    int conversationOf(const QModelIndex& index) const;
    // The model index of a conversation's row, or an invalid one while it is not listed.
    QModelIndex rowOfConversation(const std::string& id) const;

    // The screen readers' interface of the conversation row at `conversation`, made and
    // registered on first ask and kept while that row is listed; 0 for a row that is not there.
    QAccessible::Id rowInterface(int conversation) const;

    // Whether the keyboard is moving the list now: true while the list handles a key press.
    bool movingByKeys() const { return byKeys_; }

    // Whether the selected row a key reached waits to be told to screen readers until
    // tellKeptSelection() (by default it is told as the key's press ends, after its focus).
    // While a screen reader follows a walk of the list, each row reached is told as the
    // focus, which the reader speaks; its selection is told once, of the row the walk rests on.
    void setKeepKeySelection(std::function<bool()> keep) { keepKeySelection_ = std::move(keep); }
    // Tells screen readers of the row a key selected, if it still is; forgets it otherwise.
    void tellKeptSelection();
    // Forgets the row a key selected untold: the walk came back to the row selected before it.
    void dropKeptSelection() { keptSelection_ = QPersistentModelIndex(); }

    // Gives the list the keyboard on the row of `conversation` (as Down from the search field
    // does), as a key of the list's own reaches a row: readers are told that row has the
    // focus, also when it was current already, and its selection as a key's is.
    void takeKeyboardAt(int conversation);

    // Where the list's notices to screen readers go: Qt's accessibility unless replaced.
    void setNotify(std::function<void(QAccessibleEvent&)> notify) { notify_ = std::move(notify); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Taking the keyboard, the list says the row it stands on: the next Down is the row after.
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    // Takes out of the readers' tree the rows whose conversations `stays` does not keep.
    void dropRows(const std::function<bool(const std::string&)>& stays);
    void tell(QAccessible::Event type, const QModelIndex& index) const;
    // Tells the selection of the row a key reached, unless it is kept for later.
    void tellKeySelection();

    // The interfaces handed out, by conversation id.
    mutable std::unordered_map<std::string, QAccessible::Id> rowIds_;
    std::function<void(QAccessibleEvent&)> notify_;
    std::vector<QMetaObject::Connection> modelLinks_;
    bool byKeys_ = false;
    // A row was told as the focus since the list last took the keyboard.
    mutable bool focusTold_ = false;
    // The row a key press selected, told once the press has told its focus, or later.
    QPersistentModelIndex keptSelection_;
    std::function<bool()> keepKeySelection_;
};

}  // namespace ostrel
