/*
 * Draws and measures the rows of the conversation list. Painting takes the hit from the list
 * model, lays the selection shape down first and then hands the same inset rectangle to the shared
 * row painter. The banner row has its own height and holds an editor widget, which is placed
 * inside the row's margins.
 */
#include "app/page/ConversationRowDelegate.h"

#include "app/page/ConversationListModel.h"
#include "app/page/ConversationRow.h"
#include "app/style/Color.h"

#include <QPainter>
#include <QPainterPath>

namespace ostrel {

ConversationRowDelegate::ConversationRowDelegate(ConversationRow& row, QObject* parent)
    : QStyledItemDelegate(parent), row_(row)
{
}

void ConversationRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* list = qobject_cast<const ConversationListModel*>(index.model());
    const ConversationSearch::Hit* hit = list != nullptr ? list->hit(index.row()) : nullptr;
    // A model of another type, or a row without a hit, paints nothing, not even a selection.
    if (hit == nullptr)
        return;
    const ColorScheme scheme = colorSchemeOf(option.widget);
    // A row of 280 by 48 leaves 268 by 46 for the selection and the content.
    const QRectF rect = QRectF(option.rect).adjusted(6, 1, -6, -1);
    if ((option.state & QStyle::State_Selected) != 0) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset centres the one-pixel border on whole pixels, so it stays sharp.
        shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter->fillPath(shape, Color::rowSelectionFill().resolved(scheme));
        painter->setPen(QPen(Color::rowSelectionBorder().resolved(scheme), 1));
        painter->drawPath(shape);
        painter->restore();
    }
    row_.paint(*painter, rect, hit->conversation, hit->snippetQuery, scheme);
}

QSize ConversationRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(ConversationListModel::BannerRole).toBool())
        return {option.rect.width(), bannerHeight_};
    return {option.rect.width(), ConversationRow::height};
}

void ConversationRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    if (index.data(ConversationListModel::BannerRole).toBool()) {
        editor->setGeometry(bannerRect(option.rect));
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

QRect ConversationRowDelegate::bannerRect(const QRect& row)
{
    // The margins take 12 from the height: a banner row 100 high leaves 88 for the card.
    return row.adjusted(8, 6, -8, -6);
}

}  // namespace ostrel
