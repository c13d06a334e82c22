/*
 * Shows the flow's hits as painted rows, or a centred sentence and link when there are none. The
 * hits and the highlight stay in the flow and are read anew for each paint, hit test and size
 * hint, so refresh() has to run after they change to update the empty state, the layout and screen
 * readers. rowRect() is the one source of row geometry for painting, the mouse and accessibility.
 * Clicks and reader actions go back to the flow as a highlight or a commit.
 */
#include "app/quickcopy/QuickCopyResults.h"

#include "app/quickcopy/QuickCopyFlow.h"
#include "app/quickcopy/QuickCopyResultsAccessible.h"

#include "app/model/AppModel.h"
#include "app/page/ConversationRow.h"
#include "app/style/ColorScheme.h"
#include "app/style/CopperLinkButton.h"
#include "app/style/DynamicColor.h"
#include "app/style/FontTable.h"
#include "app/style/Palette.h"
#include "app/style/ToneLabel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

QuickCopyResults::QuickCopyResults(AppModel& model, QuickCopyFlow& flow, QWidget* parent)
    : QWidget(parent), model_(model), flow_(flow), row_(std::make_unique<ConversationRow>(model)),
      empty_(new ToneLabel({}, DynamicColor(PaletteColor::textSecondary), this)),
      openOstrel_(new CopperLinkButton(QStringLiteral("Open Ostrel"), this)),
      notify_([](QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); })
{
    // The factory has to be in place before anything asks for this widget's interface, or a plain
    // one would be made for it.
    QuickCopyResultsAccessible::install();
    setAccessibleName(QStringLiteral("Conversations"));
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(4);
    // This stretch and the one at the end centre the sentence and link vertically.
    layout->addStretch();
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setFont(ostrel::font(FontRole::body));
    layout->addWidget(empty_);
    layout->addWidget(openOstrel_, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(openOstrel_, &QAbstractButton::clicked, this, [this] { flow_.openMain(false); });
    refresh();
}

QuickCopyResults::~QuickCopyResults()
{
    // The row interfaces belong to no QObject, so destroying the widget does not remove them from
    // QAccessible's registry.
    forgetRowInterfaces();
}

void QuickCopyResults::forgetRowInterfaces()
{
    for (const QAccessible::Id id : rowIds_)
        QAccessible::deleteAccessibleInterface(id);
    rowIds_.clear();
}

QString QuickCopyResults::emptyText() const
{
    // While a search runs nothing is said, as no hits yet does not mean no match.
    if (!flow_.hits().empty() || flow_.searching())
        return {};
    // Tested before the no-match sentence, because a model without conversations has no hits for
    // any search.
    if (model_.conversations().empty())
        return QStringLiteral("Your conversations show here when Ostrel can read Messages.");
    return QStringLiteral("No one matches “%1”.").arg(QString::fromStdString(flow_.debounced()));
}

void QuickCopyResults::refresh()
{
    const QString text = emptyText();
    empty_->setVisible(!text.isEmpty());
    empty_->setText(text);
    openOstrel_->setVisible(flow_.hits().empty() && model_.conversations().empty());
    updateGeometry();
    update();
    // Screen readers hear of a new list and of each move of the highlight. A new list (another
    // search) has rows of its own, and the view says it with its count. A move within the list
    // moves the focus, for readers, onto the row reached: readers read the focus as it moves,
    // where notices that follow one another fast are dropped, and the last focus told is the
    // row that Return copies.
    std::vector<std::string> listed;
    // The ids are compared in order, so the same conversations in another order count as a new
    // list.
    listed.reserve(flow_.hits().size());
    for (const auto& hit : flow_.hits())
        listed.push_back(hit.id);
    if (listed != toldRows_) {
        toldRows_ = std::move(listed);
        // Recorded with the list, so the next refresh does not report the new list's first
        // highlight as a move.
        toldHighlight_ = highlightedRow();
        // Rows are dropped before the notice goes out, so a reader that answers it by asking for
        // children gets new ones.
        forgetRowInterfaces();
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        notify_(reorder);
    } else if (highlightedRow() != toldHighlight_) {
        // Recorded even when the window is inactive, so that move is not reported later.
        toldHighlight_ = highlightedRow();
        if (toldHighlight_ >= 0 && isActiveWindow()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            // The child number is the row index, which QuickCopyResultsAccessible::child()
            // resolves to the row's interface.
            focus.setChild(toldHighlight_);
            notify_(focus);
        }
    }
}

int QuickCopyResults::rowCount() const
{
    return static_cast<int>(flow_.hits().size());
}

QString QuickCopyResults::rowName(int index) const
{
    if (index < 0 || index >= rowCount())
        return {};
    const auto& hit = flow_.hits()[static_cast<size_t>(index)];
    return QString::fromStdString(row_->accessibleLabel(hit.conversation, hit.snippetQuery));
}

int QuickCopyResults::highlightedRow() const
{
    return flow_.highlighted() != nullptr ? flow_.highlight() : -1;
}

void QuickCopyResults::highlightRow(int index)
{
    if (index >= 0 && index < rowCount())
        flow_.setHighlight(index);
}

void QuickCopyResults::copyRow(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    // commit() is given no row, so the highlight has to be set first.
    flow_.setHighlight(index);
    flow_.commit(false);
}

QAccessible::Id QuickCopyResults::rowInterface(int index) const
{
    // Ids are added in row order, so a position in rowIds_ is always the row's index: asking first
    // for row 3 registers rows 0 to 3. The index must be from 0 to rowCount() - 1; callers check
    // it.
    while (static_cast<int>(rowIds_.size()) <= index)
        rowIds_.push_back(QAccessible::registerAccessibleInterface(QuickCopyResultsAccessible::makeRow(
            const_cast<QuickCopyResults*>(this), static_cast<int>(rowIds_.size()))));
    return rowIds_[static_cast<size_t>(index)];
}

QSize QuickCopyResults::sizeHint() const
{
    const int rows = static_cast<int>(flow_.hits().size());
    if (rows == 0)
        return {720, std::max(48 + 2 * padding, QWidget::sizeHint().height())};
    // With five rows of height H this gives 16 + 5 * (H + 4) + 8, which is 5H + 44. It must match
    // rowRect(), or the last row would be cut or leave a gap.
    const int rowHeight = ConversationRow::height + 2 * rowPadding;
    return {720, 2 * padding + rows * rowHeight + (rows - 1) * spacing};
}

QRectF QuickCopyResults::rowRect(int index) const
{
    const int rowHeight = ConversationRow::height + 2 * rowPadding;
    // Row 2 starts at 8 + 2 * (H + 4 + 2), for a conversation height of H.
    return QRectF(padding, padding + index * (rowHeight + spacing), width() - 2 * padding, rowHeight);
}

int QuickCopyResults::rowAt(const QPoint& point) const
{
    for (int index = 0; index < static_cast<int>(flow_.hits().size()); ++index)
        if (rowRect(index).contains(point))
            return index;
    // The padding around the list and the gaps between rows belong to no row.
    return -1;
}

void QuickCopyResults::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const auto& hits = flow_.hits();
    for (int index = 0; index < static_cast<int>(hits.size()); ++index) {
        const QRectF rect = rowRect(index);
        if (index == flow_.highlight()) {
            painter.setPen(QPen(DynamicColor(PaletteColor::rowSelectionBorder).resolved(scheme), 1));
            painter.setBrush(DynamicColor(PaletteColor::rowSelectionFill).resolved(scheme));
            // The half-pixel inset keeps the 1-wide border inside the row's rectangle.
            painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        }
        const auto& hit = hits[static_cast<size_t>(index)];
        // Taking rowPadding off again leaves exactly ConversationRow::height for the content.
        row_->paint(painter, rect.adjusted(0, rowPadding, 0, -rowPadding), hit.conversation, hit.snippetQuery, scheme);
    }
}

void QuickCopyResults::mousePressEvent(QMouseEvent* event)
{
    const int index = rowAt(event->position().toPoint());
    if (index >= 0)
        flow_.setHighlight(index);
}

void QuickCopyResults::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click off the rows passes -1, which copyRow() ignores.
    copyRow(rowAt(event->position().toPoint()));
}

}  // namespace ostrel
