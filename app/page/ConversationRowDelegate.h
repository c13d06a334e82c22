#pragma once

// Paints the sidebar's rows through the one conversation row painter, with the list's
// selection under the selected row; the card row is sized to its widget.

#include <QStyledItemDelegate>

namespace ostrel {

class ConversationRow;

class ConversationRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    ConversationRowDelegate(ConversationRow& row, QObject* parent = nullptr);

    // The card row's height for the list's width.
    void setBannerHeight(int height) { bannerHeight_ = height; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The card's widget, inset from the row's edges whenever the list places it.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the card lies in its row.
    static QRect bannerRect(const QRect& row);

private:
    ConversationRow& row_;
    int bannerHeight_ = 0;
};

}  // namespace ostrel
