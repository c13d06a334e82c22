/*
 * Builds the Prompts tab and keeps its widgets in step with PromptsSettingsState. A click, key or
 * menu choice goes to the state, whose signals come back to showSelection; it marks the row in the
 * right list, clears the other and lets showDetail choose the pane on the right. The two lists
 * thus act as one selection, although each has its own selection model. Selection signals are
 * blocked while the lists are being set, so the flow does not loop. The widgets use the state, a
 * member of the view, and so the destructor deletes them before it goes.
 */
#include "app/prompts/PromptsSettingsView.h"

#include "app/prompts/PromptEditor.h"
#include "app/prompts/PromptsSettingsLists.h"
#include "app/prompts/PromptsTone.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/SetupCard.h"

#include "ostrelkit/prompts/PromptBank.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {
namespace {

constexpr int panePadding = 24;
constexpr int columnGap = 20;
constexpr int leftWidth = 248;
constexpr int sectionGap = 20;
constexpr int headingGap = 8;
constexpr int headingInset = 4;
constexpr int barHeight = 28;
// Also the space above the saved list and around the built-in one inside their cards.
constexpr int barPadding = 4;
constexpr QSize barButtonSize{26, 22};
constexpr int barDividerHeight = 14;
// The height with the card's padding: the list itself gets 162 - 2 * 4 = 154.
constexpr int ostrelListHeight = 162;

QLabel* heading(const QString& title, QWidget* parent)
{
    auto* label = new QLabel(title, parent);
    label->setFont(ostrel::font(FontRole::headline));
    label->setContentsMargins(headingInset, 0, 0, 0);
    keepTone(label, Color::textSecondary());
    return label;
}

// A plus or a minus under the list, drawn in the text's own ink (the desktop's icons come in
// the desktop's colours): pale with a soft wash under the pointer, faint when there is
// nothing to do.
class BarButton final : public QToolButton {
public:
    // No Q_OBJECT is needed, as the class adds no signals or slots and is used as a plain
    // QToolButton.
    BarButton(bool plus, QWidget* parent) : QToolButton(parent), plus_(plus) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Replaces the style's drawing entirely, so the hover, pressed, disabled and focused looks
        // all have to be painted here.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isEnabled() && (isDown() || underMouse())) {
            painter.setPen(Qt::NoPen);
            // Pressed is twice as strong as hovered, 0.14 against 0.07.
            painter.setBrush(Color::textPrimary().opacity(isDown() ? 0.14 : 0.07).resolved(this));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
        }
        QColor ink = Color::textPrimary().resolved(this);
        if (!isEnabled())
            ink = Color::textSecondary().opacity(0.5).resolved(this);
        painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
        // Centre and arms are in floating point, so the strokes stay centred in a button of any
        // size; each stroke is 10 long before its round caps.
        const QPointF centre = QRectF(rect()).center();
        constexpr qreal arm = 5;
        painter.drawLine(QPointF(centre.x() - arm, centre.y()), QPointF(centre.x() + arm, centre.y()));
        if (plus_)
            painter.drawLine(QPointF(centre.x(), centre.y() - arm), QPointF(centre.x(), centre.y() + arm));
        // Drawn last, so the focus ring lies over the wash, which has the same outline.
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Color::brandAccent().resolved(this), 1.5));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
        }
    }

private:
    bool plus_;
};

QToolButton* barButton(bool plus, const QString& help, QWidget* parent)
{
    auto* button = new BarButton(plus, parent);
    button->setAutoRaise(true);
    // Has the button repainted when the pointer enters or leaves, which the wash in paintEvent
    // depends on.
    button->setAttribute(Qt::WA_Hover);
    button->setFixedSize(barButtonSize);
    button->setToolTip(help);
    // The button carries no text, so the tooltip's words also serve as its name for screen
    // readers.
    button->setAccessibleName(help);
    return button;
}

class Hairline final : public QWidget {
public:
    Hairline(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
    {
        // A horizontal line takes its width from the layout; a vertical one is fixed at 14,
        // shorter than the bar of 28 it stands in.
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedSize(1, barDividerHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::panelBorder().resolved(this));
    }
};

QListView* makeList(QAbstractItemModel* model, QWidget* parent)
{
    auto* list = new QListView(parent);
    list->setModel(model);
    // The view does not take ownership of a delegate, so the list is made its parent. The model is
    // not owned by the list either; the callers give it a parent.
    list->setItemDelegate(new PromptRowDelegate(list));
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the list emit customContextMenuRequested, which makeLeftColumn connects to the two
    // menus.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    // No background of its own: the card shows through.
    QPalette colors = list->palette();
    // The viewport paints with the Base colour, so switching off the background fill alone would
    // not be enough.
    colors.setColor(QPalette::Base, Qt::transparent);
    list->setPalette(colors);
    return list;
}

}  // namespace

PromptsSettingsView::PromptsSettingsView(AppModel& model, Scheduler& scheduler, QUndoStack* undoStack,
                                         PlacementPreviewFactory placementPreview, QWidget* parent)
    : QWidget(parent), state_(model, scheduler, undoStack), placementPreview_(std::move(placementPreview))
{
    setAccessibleName(QStringLiteral("Prompts"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(panePadding, panePadding, panePadding, panePadding);
    row->setSpacing(columnGap);
    // The left column comes first: it creates the list, label, model and delete button that
    // showNoPrompts and showSelection use without checking for null.
    row->addWidget(makeLeftColumn());
    detailHost_ = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(detailHost_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(detailHost_, 1);

    // Connected once the widgets exist, since the handlers touch them.
    connect(&state_, &PromptsSettingsState::selectionChanged, this, &PromptsSettingsView::showSelection);
    connect(&state_, &PromptsSettingsState::promptsChanged, this, [this] {
        // The rows are brought up to date before the selection is shown: a model reset clears the
        // list's selection, and showSelection looks rows up in the new order.
        savedModel_->refresh();
        showNoPrompts();
        showSelection();
    });
    // The first pass by hand: no signal has announced the state's initial contents.
    showNoPrompts();
    showSelection();
}

PromptsSettingsView::~PromptsSettingsView()
{
    // The children call the state as they go (an editor losing focus closes its typing);
    // they go while it is still here.
    state_.finishEditing();
    // After the last typing is closed the state may no longer call into this view or its children,
    // which are about to go.
    disconnect(&state_, nullptr, nullptr, nullptr);
    // Otherwise events sent while the list is torn down would reach eventFilter, which uses the
    // list and its label.
    savedList_->removeEventFilter(this);
    savedList_->viewport()->removeEventFilter(this);
    // Left to the QWidget destructor, the children would outlive state_, because members are
    // destroyed before the base class. Panes still waiting for deleteLater are deleted here too,
    // as they are children of detailHost_.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    // Deleted after the list that shows it, and by hand because it refers to state_ and is not a
    // widget that the line above would catch.
    delete savedModel_;
}

QWidget* PromptsSettingsView::makeLeftColumn()
{
    auto* left = new QWidget(this);
    left->setFixedWidth(leftWidth);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // My Prompts: the list, a hairline and the bar.
    column->addWidget(heading(QStringLiteral("My Prompts"), left));
    column->addSpacing(headingGap);
    auto* savedCard = new SetupCard(false, left);
    auto* savedLayout = new QVBoxLayout(savedCard);
    savedLayout->setContentsMargins(0, barPadding, 0, 0);
    savedLayout->setSpacing(0);
    // Its parent is the view, not the list, so it outlives the list in the destructor.
    savedModel_ = new SavedPromptsListModel(state_, this);
    savedList_ = makeList(savedModel_, savedCard);
    savedList_->setAccessibleName(QStringLiteral("My Prompts"));
    // Confines drags to this list and treats them as moves, so a drop reorders rows and does not
    // copy them.
    savedList_->setDragDropMode(QAbstractItemView::InternalMove);
    savedList_->setDefaultDropAction(Qt::MoveAction);
    savedList_->setDragEnabled(true);
    savedList_->setAcceptDrops(true);
    savedList_->setDropIndicatorShown(true);
    savedList_->installEventFilter(this);
    savedLayout->addWidget(savedList_, 1);
    // A child of the viewport and in no layout: eventFilter gives it its size when the viewport is
    // resized.
    noPrompts_ = new QLabel(QStringLiteral("No prompts yet"), savedList_->viewport());
    static_cast<QLabel*>(noPrompts_)->setFont(ostrel::font(FontRole::body));
    static_cast<QLabel*>(noPrompts_)->setAlignment(Qt::AlignCenter);
    // Clicks and context menus over the label go through to the list beneath.
    noPrompts_->setAttribute(Qt::WA_TransparentForMouseEvents);
    keepTone(noPrompts_, Color::textSecondary());
    // Installed after the label is made, because the resize branch of the filter uses noPrompts_.
    savedList_->viewport()->installEventFilter(this);
    savedLayout->addWidget(new Hairline(Qt::Horizontal, savedCard));
    auto* bar = new QWidget(savedCard);
    bar->setFixedHeight(barHeight);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(barPadding, 0, barPadding, 0);
    barLayout->setSpacing(0);
    addButton_ = barButton(true, QStringLiteral("Write a new prompt"), bar);
    deleteButton_ = barButton(false, QStringLiteral("Delete this prompt"), bar);
    barLayout->addWidget(addButton_);
    barLayout->addWidget(new Hairline(Qt::Vertical, bar));
    barLayout->addWidget(deleteButton_);
    barLayout->addStretch(1);
    savedLayout->addWidget(bar);
    // The saved card takes the height that is left; the built-in list below has a fixed one.
    column->addWidget(savedCard, 1);
    connect(addButton_, &QToolButton::clicked, this, [this] { state_.addPrompt(); });
    connect(deleteButton_, &QToolButton::clicked, this, [this] { state_.deleteSelected(); });

    // Ostrel Prompts: a list of fixed height that does not scroll.
    column->addSpacing(sectionGap);
    column->addWidget(heading(QStringLiteral("Ostrel Prompts"), left));
    column->addSpacing(headingGap);
    auto* ostrelCard = new SetupCard(false, left);
    auto* ostrelLayout = new QVBoxLayout(ostrelCard);
    ostrelLayout->setContentsMargins(0, barPadding, 0, barPadding);
    ostrelList_ = makeList(new OstrelPromptsListModel(this), ostrelCard);
    ostrelList_->setAccessibleName(QStringLiteral("Ostrel Prompts"));
    // The layout's margins add the padding back, which makes the card's content 162 high.
    ostrelList_->setFixedHeight(ostrelListHeight - 2 * barPadding);
    ostrelList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ostrelLayout->addWidget(ostrelList_);
    column->addWidget(ostrelCard);

    // Selection, not the current row: a list that takes focus makes a row current without
    // choosing it.
    connect(savedList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // `selected` holds just the newly selected rows, so a change that only deselects
                // is empty and leaves the state as it is. The row is checked against the state's
                // list, which can already be shorter than the rows shown, since refresh comes
                // later.
                const auto& prompts = state_.savedPrompts();
                if (!selected.indexes().isEmpty() && selected.indexes().front().row() < static_cast<int>(prompts.size()))
                    state_.selectRow(
                        PromptsSettingsState::Row::mine(prompts[static_cast<size_t>(selected.indexes().front().row())].id));
            });
    connect(ostrelList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                const auto& prompts = PromptsSettingsState::ostrelPrompts();
                if (!selected.indexes().isEmpty() && selected.indexes().front().row() < static_cast<int>(prompts.size()))
                    state_.selectRow(PromptsSettingsState::Row::ostrel(
                        prompts[static_cast<size_t>(selected.indexes().front().row())].id));
            });
    connect(savedList_, &QWidget::customContextMenuRequested, this, &PromptsSettingsView::showSavedMenu);
    connect(ostrelList_, &QWidget::customContextMenuRequested, this, &PromptsSettingsView::showOstrelMenu);
    return left;
}

void PromptsSettingsView::showSelection()
{
    // The lists show the state's selection; their own signals must not write it back.
    const auto select = [](QListView* list, int row) {
        // Restores the signals when the lambda returns, on both branches.
        const QSignalBlocker quiet(list->selectionModel());
        if (row < 0) {
            // Clears the current row as well as the selection, so the list that lost the selection
            // keeps no trace of it.
            list->selectionModel()->clear();
        } else {
            const QModelIndex index = list->model()->index(row, 0);
            list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        }
        // The view learns of selection changes through the signals blocked above, so it has to be
        // told to repaint.
        list->viewport()->update();
    };
    // -1 means no row: the other list holds the selection, nothing is selected, or the id is not
    // in the list.
    int savedRow = -1;
    if (const auto row = state_.rowSelection(true)) {
        const auto& prompts = state_.savedPrompts();
        for (size_t i = 0; i < prompts.size(); ++i)
            if (prompts[i].id == row->savedId)
                savedRow = static_cast<int>(i);
    }
    int ostrelRow = -1;
    if (const auto row = state_.rowSelection(false)) {
        const auto& prompts = PromptsSettingsState::ostrelPrompts();
        for (size_t i = 0; i < prompts.size(); ++i)
            if (prompts[i].id == row->ostrelId)
                ostrelRow = static_cast<int>(i);
    }
    select(savedList_, savedRow);
    select(ostrelList_, ostrelRow);
    // Built-in prompts cannot be deleted, so selecting one disables the minus button.
    deleteButton_->setEnabled(state_.selectedSaved() != nullptr);
    showDetail();
}

void PromptsSettingsView::showDetail()
{
    // Stays empty when the selected id matches no prompt, which leads to the empty state below.
    std::optional<PromptsSettingsState::Row> row;
    if (state_.selectedSaved() || state_.selectedOstrel())
        row = state_.selection();
    // Typing arrives here with each promptsChanged; keeping the pane for the same row keeps the
    // editor's caret and focus. The test of detail_ lets the first call through, when both rows
    // are still empty.
    if (detail_ && row == detailRow_)
        return;
    // Recorded before the old pane is hidden: an editor that loses focus closes its typing, and
    // should that lead back here, the call must not build a second pane for the same row.
    detailRow_ = row;
    editor_ = nullptr;
    if (detail_) {
        // Hidden at once so that it takes no room beside the new pane, but deleted later, because
        // this call may have started in one of its own handlers.
        detail_->hide();
        detail_->deleteLater();
    }
    if (const SavedPrompt* saved = state_.selectedSaved())
        detail_ = editor_ = new PromptEditor(state_, saved->id, placementPreview_, detailHost_);
    else if (const Prompt* prompt = state_.selectedOstrel())
        detail_ = new OstrelPromptDetail(state_, *prompt, placementPreview_, detailHost_);
    else
        detail_ = new PromptsEmptyState(state_, detailHost_);
    detailHost_->layout()->addWidget(detail_);
    detail_->show();
}

void PromptsSettingsView::showSavedMenu(const QPoint& at)
{
    const QModelIndex index = savedList_->indexAt(at);
    const auto& prompts = state_.savedPrompts();
    if (!index.isValid() || index.row() >= static_cast<int>(prompts.size()))
        return;
    // The id is copied, not referred to: the menu runs its own event loop, during which the list
    // may change.
    const Uuid id = prompts[static_cast<size_t>(index.row())].id;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Delete"), this, [this, id] { state_.deletePrompt(id); });
    // A scroll area reports the menu position in viewport coordinates, so indexAt takes it as it
    // is and the viewport maps it to the screen.
    menu.exec(savedList_->viewport()->mapToGlobal(at));
}

void PromptsSettingsView::showOstrelMenu(const QPoint& at)
{
    const QModelIndex index = ostrelList_->indexAt(at);
    const auto& prompts = PromptsSettingsState::ostrelPrompts();
    if (!index.isValid() || index.row() >= static_cast<int>(prompts.size()))
        return;
    // Copied whole, because the action hands the prompt itself to editCopy.
    const Prompt prompt = prompts[static_cast<size_t>(index.row())];
    QMenu menu(this);
    menu.addAction(QStringLiteral("Edit a Copy"), this, [this, prompt] { state_.editCopy(prompt); });
    menu.exec(ostrelList_->viewport()->mapToGlobal(at));
}

void PromptsSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Selects the first saved prompt if nothing is selected yet; coming back to the tab keeps the
    // earlier choice.
    state_.shown();
}

void PromptsSettingsView::hideEvent(QHideEvent* event)
{
    // Leaving the tab or closing the window closes the typing as one step.
    state_.finishEditing();
    QWidget::hideEvent(event);
}

void PromptsSettingsView::showNoPrompts()
{
    const bool none = state_.savedPrompts().empty();
    noPrompts_->setVisible(none);
    // The label is drawn over the list's viewport, where screen readers never look: the empty
    // list says it instead.
    savedList_->setAccessibleDescription(none ? static_cast<QLabel*>(noPrompts_)->text() : QString());
}

bool PromptsSettingsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == savedList_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys are seen here when the list has focus, so Backspace in the editor's text does not
        // delete the prompt. The key is consumed even if no saved prompt is selected and
        // deleteSelected does nothing.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            state_.deleteSelected();
            return true;
        }
    }
    // The label follows the viewport and not the list, so its text stays centred in the area where
    // rows appear. The event is passed on, as the list needs it too.
    if (watched == savedList_->viewport() && event->type() == QEvent::Resize)
        noPrompts_->setGeometry(savedList_->viewport()->rect());
    return QWidget::eventFilter(watched, event);
}

}  // namespace ostrel
