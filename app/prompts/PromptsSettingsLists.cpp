/*
 * Feeds the saved and the built-in prompts to list views and paints their rows. The saved list
 * reads names and text live from the state but keeps its own copy of the ids it last announced,
 * and its row count comes from that copy. A drag carries row numbers, and a drop passes them to
 * the state as a move. After the state changes, `refresh` must run so that views learn of it.
 */
#include "app/prompts/PromptsSettingsLists.h"

#include "app/prompts/PromptsSettingsState.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"

#include "ostrelkit/base/Text.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace ostrel {
namespace {

// The ids in list order: comparing two such lists shows prompts added, removed or reordered, but
// not a changed name or text.
std::vector<std::string> idTexts(const std::vector<SavedPrompt>& prompts)
{
    std::vector<std::string> ids;
    for (const SavedPrompt& prompt : prompts)
        ids.push_back(prompt.id.text());
    return ids;
}

}  // namespace

SavedPromptsListModel::SavedPromptsListModel(PromptsSettingsState& state, QObject* parent)
    : QAbstractListModel(parent), state_(state), shownIds_(idTexts(state.savedPrompts()))
{
}

int SavedPromptsListModel::rowCount(const QModelIndex& parent) const
{
    // Counts the announced ids, not the state's prompts, so the count views see changes only
    // inside the reset in `refresh`.
    return parent.isValid() ? 0 : static_cast<int>(shownIds_.size());
}

QVariant SavedPromptsListModel::data(const QModelIndex& index, int role) const
{
    const auto& prompts = state_.savedPrompts();
    // The state may already hold fewer prompts than the rows announced, until `refresh` runs; such
    // a row gives no data instead of reading past the end.
    if (!index.isValid() || index.row() >= static_cast<int>(prompts.size()))
        return {};
    const SavedPrompt& prompt = prompts[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(prompt.displayName());
    case dimmedRole:
        // A prompt whose text is empty or only white space counts as dimmed, whatever its name.
        return trimWhitespaceAndNewlines(prompt.text).empty();
    default:
        return {};
    }
}

Qt::ItemFlags SavedPromptsListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the list itself. Only it accepts drops, so a view offers the
    // places between rows and the empty space, not a row to drop onto.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

QStringList SavedPromptsListModel::mimeTypes() const
{
    return {QString::fromLatin1(rowsMimeType)};
}

QMimeData* SavedPromptsListModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray rows;
    QDataStream out(&rows, QIODevice::WriteOnly);
    for (const QModelIndex& index : indexes)
        out << index.row();
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(rowsMimeType), rows);
    return data;
}

bool SavedPromptsListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                         const QModelIndex& parent)
{
    if (action != Qt::MoveAction || data == nullptr || !data->hasFormat(QString::fromLatin1(rowsMimeType)))
        return false;
    QDataStream in(data->data(QString::fromLatin1(rowsMimeType)));
    std::vector<size_t> offsets;
    while (!in.atEnd()) {
        int offset = -1;
        in >> offset;
        // A negative number must be dropped before the cast, which would turn -1 into the largest
        // `size_t`.
        if (offset >= 0)
            offsets.push_back(static_cast<size_t>(offset));
    }
    // Dropped on a row: before it; dropped below the last row: at the end.
    const int destination = row >= 0 ? row : (parent.isValid() ? parent.row() : rowCount());
    // The destination counts rows as they stand before the move. With three rows, dragging the
    // first into the empty space below gives row -1 and no parent, so offset 0 goes to destination
    // 3.
    state_.move(std::move(offsets), static_cast<size_t>(destination));
    return true;
}

void SavedPromptsListModel::refresh()
{
    std::vector<std::string> ids = idTexts(state_.savedPrompts());
    // A reset makes views drop their selection, so it is kept for a changed set or order of ids.
    // The ids are replaced between the begin and end calls, since `rowCount` reads them.
    if (ids != shownIds_) {
        beginResetModel();
        shownIds_ = std::move(ids);
        endResetModel();
        return;
    }
    // The same ids may still have new names or text, so all rows are announced as changed. An
    // empty list has no first or last row to name.
    if (!shownIds_.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

int OstrelPromptsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(PromptsSettingsState::ostrelPrompts().size());
}

QVariant OstrelPromptsListModel::data(const QModelIndex& index, int role) const
{
    const auto& prompts = PromptsSettingsState::ostrelPrompts();
    if (!index.isValid() || index.row() >= static_cast<int>(prompts.size()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromStdString(prompts[static_cast<size_t>(index.row())].title);
    return {};
}

void PromptRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    // The view paints its other rows with the same painter, so the font, pen and render hint set
    // here must not carry over.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The insets add up: in a row 200 wide the selection shape is 192 wide, and the text, 8
    // further in on each side, gets 176.
    const QRectF row = QRectF(option.rect).adjusted(4, 1, -4, -1);
    if (option.state & QStyle::State_Selected) {
        QPainterPath shape;
        shape.addRoundedRect(row, 5, 5);
        painter->fillPath(shape, Color::rowSelectionFill().resolved(widget));
        painter->setPen(QPen(Color::rowSelectionBorder().resolved(widget), 1));
        painter->drawPath(shape);
    }
    // `OstrelPromptsListModel` answers this role with an empty variant, which reads as false, so
    // its rows are painted in the primary colour.
    const bool dimmed = index.data(SavedPromptsListModel::dimmedRole).toBool();
    painter->setFont(ostrel::font(FontRole::body));
    painter->setPen(dimmed ? Color::textSecondary().resolved(widget) : Color::textPrimary().resolved(widget));
    const QRectF textRect = row.adjusted(8, 0, -8, 0);
    // The metrics are those of the painter's current font, so the font must be set before the text
    // is measured and shortened.
    const QString text = painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                           static_cast<int>(textRect.width()));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

QSize PromptRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), rowHeight);
}

}  // namespace ostrel
