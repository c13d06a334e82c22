#pragma once

// The sidebar's rows as a list model: the sparse-history card first while it shows, then
// one row per search hit. Each row's spoken text is the conversation row's label.

// Qt's moc needs none of these and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "ostrelkit/conversations/ConversationSearch.h"
#endif

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ostrel {

class ConversationRow;

class ConversationListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, BannerRole };

    explicit ConversationListModel(ConversationRow& row, QObject* parent = nullptr);

    void setHits(std::vector<ConversationSearch::Hit> hits);
    const std::vector<ConversationSearch::Hit>& hits() const { return hits_; }
    void setBanner(bool shown);
    bool banner() const { return banner_; }
    // What the card's row says to a screen reader: its title and message.
    void setBannerLabel(QString label);
    // The hit a row shows; none for the card.
    const ConversationSearch::Hit* hit(int row) const;
    // The row of a conversation, or -1 when it is not listed.
    int rowOf(const std::string& id) const;
    // Rows whose pictures or excerpts depend on the model's photos or index changed.
    void refreshAll();

signals:
    // The hits are about to become `next`: the rows on screen are still the old ones.
    void hitsAboutToChange(const std::vector<ostrel::ConversationSearch::Hit>& next);

public:
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ConversationRow& row_;
    std::vector<ConversationSearch::Hit> hits_;
    std::unordered_map<std::string, int> hitById_;  // place among the hits, by conversation id
    bool banner_ = false;
    QString bannerLabel_;
};

}  // namespace ostrel
