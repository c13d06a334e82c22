/*
 * Maps list rows to search hits, with the optional card in front. hits_ and hitById_ count from
 * the first hit, and the card's offset of 1 is added or taken off at each lookup, so showing the
 * card leaves both untouched. Spoken text is fetched from the row object when asked for, so that
 * object must outlive the model.
 */
#include "app/page/ConversationListModel.h"

#include "app/page/ConversationRow.h"
#include "app/page/ConversationRowText.h"

namespace ostrel {

ConversationListModel::ConversationListModel(ConversationRow& row, QObject* parent)
    : QAbstractListModel(parent), row_(row)
{
}

void ConversationListModel::setHits(std::vector<ConversationSearch::Hit> hits)
{
    // Equal hits skip the reset, which would make views drop their selection and current row.
    if (hits == hits_)
        return;
    // Sent before anything changes, so that a listener can still look up the old rows; `hits` is
    // moved from only afterwards.
    emit hitsAboutToChange(hits);
    beginResetModel();
    hits_ = std::move(hits);
    hitById_.clear();
    // emplace keeps the first place should an id occur twice.
    for (size_t i = 0; i < hits_.size(); ++i)
        hitById_.emplace(hits_[i].id, static_cast<int>(i));
    endResetModel();
}

void ConversationListModel::setBanner(bool shown)
{
    if (shown == banner_)
        return;
    if (shown) {
        // rowCount() depends on banner_, so the flag flips only between the begin and end calls.
        beginInsertRows({}, 0, 0);
        banner_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, 0, 0);
        banner_ = false;
        endRemoveRows();
    }
}

void ConversationListModel::setBannerLabel(QString label)
{
    if (label == bannerLabel_)
        return;
    bannerLabel_ = std::move(label);
    if (banner_)
        emit dataChanged(index(0), index(0), {Qt::AccessibleTextRole});
}

const ConversationSearch::Hit* ConversationListModel::hit(int row) const
{
    // With the card shown, row 0 gives -1 and no hit, and row 3 gives hits_[2]. The returned
    // pointer holds until setHits() next replaces the hits.
    const int at = row - (banner_ ? 1 : 0);
    if (at < 0 || at >= static_cast<int>(hits_.size()))
        return nullptr;
    return &hits_[static_cast<size_t>(at)];
}

int ConversationListModel::rowOf(const std::string& id) const
{
    const auto found = hitById_.find(id);
    return found != hitById_.end() ? found->second + (banner_ ? 1 : 0) : -1;
}

void ConversationListModel::refreshAll()
{
    // With no rows, the range would have no valid ends.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

int ConversationListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(hits_.size()) + (banner_ ? 1 : 0);
}

QVariant ConversationListModel::data(const QModelIndex& index, int role) const
{
    const ConversationSearch::Hit* shown = hit(index.row());
    if (role == BannerRole)
        return shown == nullptr;
    if (shown == nullptr)
        return role == Qt::AccessibleTextRole && banner_ && index.row() == 0 ? QVariant(bannerLabel_) : QVariant();
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(ConversationRowText::title(shown->conversation));
    case Qt::AccessibleTextRole:
        return QString::fromStdString(row_.accessibleLabel(shown->conversation, shown->snippetQuery));
    case IdRole: return QString::fromStdString(shown->id);
    default: return {};
    }
}

Qt::ItemFlags ConversationListModel::flags(const QModelIndex& index) const
{
    if (hit(index.row()) == nullptr)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace ostrel
