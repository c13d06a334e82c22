#pragma once

// The two lists of the Prompts tab as item models, and the delegate that draws their rows.

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace ostrel {

class PromptsSettingsState;

// The saved prompts ("My Prompts") in their order: each row's display name, dimmed while its
// text is blank; rows are dragged to reorder, which is one "Move Prompt" step.
class SavedPromptsListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int dimmedRole = Qt::UserRole + 1;
    static constexpr const char* rowsMimeType = "application/x-ostrel-saved-prompt-rows";

    explicit SavedPromptsListModel(PromptsSettingsState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // The drop has already reordered the list; the view's removal of the dragged rows
    // afterwards must not remove anything.
    bool removeRows(int, int, const QModelIndex&) override { return false; }

    // Follows the state's list: rows reset when ids change, redrawn otherwise.
    void refresh();

private:
    PromptsSettingsState& state_;
    std::vector<std::string> shownIds_;
};

// The built-in prompts ("Ostrel Prompts") by their titles, in library order.
class OstrelPromptsListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit OstrelPromptsListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
};

// A row of either list: one line of text, primary or dimmed, on the selection's fill.
class PromptRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 24;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace ostrel
