#include "app/page/ConversationListView.h"

#include "app/page/ConversationListAccessible.h"
#include "app/page/ConversationListModel.h"
#include "app/page/ConversationRowAccessible.h"

#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <utility>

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
    dropRows([](const std::string&) { return false; });
    QListView::setModel(model);
    auto* listed = qobject_cast<ConversationListModel*>(model);
    if (listed == nullptr)
        return;
    // Rows whose conversations the next hits leave out go while they can still say where they
    // are; the others stay, wherever the new hits put them. A reset for any other reason keeps
    // only the rows still listed after it.
    modelLinks_.push_back(connect(listed, &ConversationListModel::hitsAboutToChange, this,
                                  [this](const std::vector<ConversationSearch::Hit>& next) {
                                      std::unordered_map<std::string, bool> kept;
                                      for (const ConversationSearch::Hit& hit : next)
                                          kept.emplace(hit.id, true);
                                      dropRows([&kept](const std::string& id) { return kept.count(id) > 0; });
                                  }));
    modelLinks_.push_back(connect(listed, &QAbstractItemModel::modelReset, this, [this] {
        dropRows([this](const std::string& id) { return rowOfConversation(id).isValid(); });
    }));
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

QModelIndex ConversationListView::rowOfConversation(const std::string& id) const
{
    const ConversationListModel* listed = rows();
    const int row = listed != nullptr ? listed->rowOf(id) : -1;
    return row >= 0 ? listed->index(row) : QModelIndex();
}

QAccessible::Id ConversationListView::rowInterface(int conversation) const
{
    const ConversationListModel* listed = rows();
    if (listed == nullptr || conversation < 0 || conversation >= conversationCount())
        return 0;
    const std::string& id = listed->hits()[static_cast<size_t>(conversation)].id;
    if (const auto found = rowIds_.find(id); found != rowIds_.end())
        return found->second;
    auto* row = new ConversationRowAccessible(const_cast<ConversationListView*>(this), id);
    const QAccessible::Id made = QAccessible::registerAccessibleInterface(row);
    rowIds_.emplace(id, made);
    return made;
}

void ConversationListView::dropRows(const std::function<bool(const std::string&)>& stays)
{
    for (auto it = rowIds_.begin(); it != rowIds_.end();) {
        if (stays(it->first)) {
            ++it;
            continue;
        }
        const QAccessible::Id id = it->second;
        it = rowIds_.erase(it);
        // Told while the row can still name its list; then its interface is gone for good, so
        // that a reader holding it hears of no row instead of another conversation. Only rows
        // a reader has asked for have interfaces: without one, nothing is told.
        if (QAccessibleInterface* row = QAccessible::accessibleInterface(id); row != nullptr && row->isValid()) {
            QAccessibleEvent gone(row, QAccessible::ObjectDestroyed);
            notify_(gone);
        }
        QAccessible::deleteAccessibleInterface(id);
    }
}

void ConversationListView::tell(QAccessible::Event type, const QModelIndex& index) const
{
    const int conversation = conversationOf(index);
    if (conversation < 0)
        return;
    if (type == QAccessible::Focus)
        focusTold_ = true;
    QAccessibleEvent event(const_cast<ConversationListView*>(this), type);
    event.setChild(conversation);
    notify_(event);
}

void ConversationListView::keyPressEvent(QKeyEvent* event)
{
    {
        const QScopedValueRollback keys(byKeys_, true);
        QListView::keyPressEvent(event);
    }
    tellKeySelection();
}

void ConversationListView::tellKeySelection()
{
    // The row a key reached is told as the focus first, which a reader speaks, then as the
    // selected row.
    if (keptSelection_.isValid() && !(keepKeySelection_ && keepKeySelection_()))
        tellKeptSelection();
}

void ConversationListView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // A row the item view made current as it took the keyboard was told before the list.
    focusTold_ = false;
    // Qt tells screen readers of the list itself once this handler is done; the current row is
    // told after that, or a reader takes the list's notice for the newer one and drops the
    // row's. A row made current meanwhile (Down from the search field) has told itself.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus() && !focusTold_)
                tell(QAccessible::Focus, currentIndex());
        },
        Qt::QueuedConnection);
}

void ConversationListView::tellKeptSelection()
{
    const QPersistentModelIndex gained = std::exchange(keptSelection_, {});
    QItemSelectionModel* selection = selectionModel();
    if (gained.isValid() && selection != nullptr && selection->isSelected(gained))
        tell(QAccessible::SelectionAdd, gained);
}

QModelIndex ConversationListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QListView::moveCursor(action, modifiers);
    // The card's row above the conversations is no stop of the keyboard: Home, Page Up or Up
    // reaching it land on the first conversation, as End lands on the last.
    if (!next.isValid() || conversationOf(next) >= 0 || conversationCount() == 0)
        return next;
    return conversationIndex(0);
}

void ConversationListView::takeKeyboardAt(int conversation)
{
    const QModelIndex index = conversationIndex(conversation);
    if (!index.isValid())
        return;
    {
        // The row is reached as the list's own keys reach one: a reader hears it before the
        // conversation it stands for opens, once the list rests.
        const QScopedValueRollback keys(byKeys_, true);
        setFocus(Qt::TabFocusReason);
        setCurrentIndex(index);
    }
    tellKeySelection();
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

// The list holds one selected row: the row that gains the selection tells readers it moved,
// and the row that lost it says so only when no row gains it. Readers keep nothing of a row's
// states (a list item is marked transient for them), so the row left behind has nothing to
// correct, and each notice more is one more that a reader behind a user's keys must get through.
void ConversationListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const QModelIndex gained = selected.indexes().value(0);
    keptSelection_ = QPersistentModelIndex();
    if (conversationOf(gained) < 0)
        tell(QAccessible::SelectionRemove, deselected.indexes().value(0));
    else if (byKeys_)
        keptSelection_ = gained;
    else
        tell(QAccessible::SelectionAdd, gained);
    QAbstractItemView::selectionChanged(selected, deselected);
}

}  // namespace ostrel
