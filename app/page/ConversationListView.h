#pragma once

// The sidebar's list of conversations: a list view over the sidebar's rows that tells screen
// readers of its conversation rows only (the sparse-history card's row holds no conversation)
// and keeps what it told them in step with every change of its rows: a row that leaves the
// list leaves the screen readers' tree at once, and every answer is about the rows it holds.

#include <QAccessible>
#include <QListView>

#include <functional>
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

    // The screen readers' interface of the conversation row at `conversation`, made and
    // registered on first ask and kept while that row is listed; 0 for a row that is not there.
    QAccessible::Id rowInterface(int conversation) const;

    // Where the list's notices to screen readers go: Qt's accessibility unless replaced.
    void setNotify(std::function<void(QAccessibleEvent&)> notify) { notify_ = std::move(notify); }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void dropRows(int first, int last);
    void dropAll();
    void rekeyRows();
    void tell(QAccessible::Event type, const QModelIndex& index) const;

    // The interfaces handed out, by model row.
    mutable std::unordered_map<int, QAccessible::Id> rowIds_;
    std::function<void(QAccessibleEvent&)> notify_;
    std::vector<QMetaObject::Connection> modelLinks_;
};

}  // namespace ostrel
