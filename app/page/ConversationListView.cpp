#include "app/page/ConversationListView.h"

#include "app/page/ConversationListAccessible.h"
#include "app/page/ConversationListModel.h"
#include "app/page/ConversationRowAccessible.h"

#include <limits>

namespace ostrel {

ConversationListView::ConversationListView(QWidget* parent)
    : QListView(parent), notify_([](QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); })
{
    ConversationListAccessible::install();
}

ConversationListView::~ConversationListView()
{
    for (const auto& [row, id] : rowIds_)
        QAccessible::deleteAccessibleInterface(id);
}

void ConversationListView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& link : modelLinks_)
        disconnect(link);
    modelLinks_.clear();
    dropAll();
    QListView::setModel(model);
    if (model == nullptr)
        return;
    // Rows going are taken out of the tree while they can still say where they were; rows
    // that stay are found again under their new row numbers.
    modelLinks_.push_back(connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &ConversationListView::dropAll));
    modelLinks_.push_back(
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &ConversationListView::dropAll));
    modelLinks_.push_back(connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                  [this](const QModelIndex& parent, int first, int last) {
                                      if (!parent.isValid())
                                          dropRows(first, last);
                                  }));
    modelLinks_.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this, &ConversationListView::rekeyRows));
    modelLinks_.push_back(connect(model, &QAbstractItemModel::rowsInserted, this, &ConversationListView::rekeyRows));
    modelLinks_.push_back(connect(model, &QAbstractItemModel::rowsMoved, this, &ConversationListView::rekeyRows));
}

ConversationListModel* ConversationListView::rows() const
{
    return qobject_cast<ConversationListModel*>(model());
}

int ConversationListView::conversationCount() const
{
    const ConversationListModel* listed = rows();
    return listed != nullptr ? static_cast<int>(listed->hits().size()) : 0;
}

QModelIndex ConversationListView::conversationIndex(int conversation) const
{
    const ConversationListModel* listed = rows();
    if (listed == nullptr || conversation < 0 || conversation >= conversationCount())
        return {};
    return listed->index(conversation + (listed->banner() ? 1 : 0));
}

int ConversationListView::conversationOf(const QModelIndex& index) const
{
    const ConversationListModel* listed = rows();
    if (listed == nullptr || !index.isValid() || index.model() != listed || index.parent().isValid())
        return -1;
    if (listed->hit(index.row()) == nullptr)
        return -1;
    return index.row() - (listed->banner() ? 1 : 0);
}

QAccessible::Id ConversationListView::rowInterface(int conversation) const
{
    const QModelIndex index = conversationIndex(conversation);
    if (!index.isValid())
        return 0;
    if (const auto found = rowIds_.find(index.row()); found != rowIds_.end())
        return found->second;
    auto* row = new ConversationRowAccessible(const_cast<ConversationListView*>(this), index);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(row);
    rowIds_.emplace(index.row(), id);
    return id;
}

void ConversationListView::dropRows(int first, int last)
{
    for (auto it = rowIds_.begin(); it != rowIds_.end();) {
        if (it->first < first || it->first > last) {
            ++it;
            continue;
        }
        const QAccessible::Id id = it->second;
        it = rowIds_.erase(it);
        // Told while the row can still name its list; then its interface is gone for good, so
        // that a reader holding it hears of no row instead of another conversation. Only rows
        // a reader has asked for have interfaces: without one, nothing is told.
        if (QAccessibleInterface* row = QAccessible::accessibleInterface(id)) {
            QAccessibleEvent gone(row, QAccessible::ObjectDestroyed);
            notify_(gone);
        }
        QAccessible::deleteAccessibleInterface(id);
    }
}

void ConversationListView::dropAll()
{
    dropRows(0, std::numeric_limits<int>::max());
}

void ConversationListView::rekeyRows()
{
    std::unordered_map<int, QAccessible::Id> moved;
    for (const auto& [row, id] : rowIds_) {
        auto* kept = static_cast<ConversationRowAccessible*>(QAccessible::accessibleInterface(id));
        if (kept != nullptr && kept->isValid())
            moved.emplace(kept->index().row(), id);
        else
            QAccessible::deleteAccessibleInterface(id);
    }
    rowIds_ = std::move(moved);
}

void ConversationListView::tell(QAccessible::Event type, const QModelIndex& index) const
{
    const int conversation = conversationOf(index);
    if (conversation < 0)
        return;
    QAccessibleEvent event(const_cast<ConversationListView*>(this), type);
    event.setChild(conversation);
    notify_(event);
}

// The list view's own notices number the rows with the card's row among them; these number
// the conversations, as the list's interface does, and say nothing of the card's row.
void ConversationListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    // The current row has the keyboard only while the list has it: a row made current while
    // the user types in the search field is not where the screen reader's focus goes.
    if (hasFocus())
        tell(QAccessible::Focus, current);
}

void ConversationListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    tell(QAccessible::SelectionAdd, selected.indexes().value(0));
    tell(QAccessible::SelectionRemove, deselected.indexes().value(0));
    QAbstractItemView::selectionChanged(selected, deselected);
}

}  // namespace ostrel
