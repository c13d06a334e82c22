/*
 * Shows the model's catalogue as a row of segments and keeps the two in step. A pick goes to the
 * model, and the model's targetChanged signal runs refresh, which rebuilds the items and the
 * selection from the model. The segments get their size and drawing from two callbacks set here,
 * and both ask showsName whether a title belongs beside the mark.
 */
#include "app/page/WhichAIControl.h"

#include "app/tourcore/TourAnchors.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/ProviderMark.h"
#include "app/style/SectionLabel.h"
#include "app/style/SegmentButton.h"
#include "app/style/Segments.h"
#include "app/style/Symbols.h"

#include "app/model/AppModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr double markSide = 13;
constexpr double gap = 6;

}  // namespace

WhichAIControl::WhichAIControl(AppModel& model, Names names, QWidget* parent)
    : QWidget(parent), model_(model), names_(names), segments_(new Segments(this))
{
    setObjectName(QStringLiteral("whichAI"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SectionLabel(QStringLiteral("Which AI"), this));
    layout->addWidget(segments_, 0, Qt::AlignLeft);
    segments_->setAccessibleName(QStringLiteral("Which AI"));
    tourTarget(this, TourTarget::whichAI);

    Segments::Label label;
    // Must agree with the paint callback below on the mark, the gap and showsName, or titles are
    // cut or leave a hole. A title 40 wide gives 13 + 6 + 40 = 59; without a title the width is
    // 13.
    label.size = [this](const Segments::Item& item) {
        const QFontMetricsF metrics(ostrel::font(FontRole::segmentLabel));
        double width = markSide;
        if (showsName(item.id))
            width += gap + metrics.horizontalAdvance(item.title);
        return QSizeF(width, std::max(markSide, metrics.height()));
    };
    label.paint = [this](QPainter& painter, const QRectF& rect, const Segments::Item& item, bool selected,
                         ColorScheme scheme) {
        const QColor ink = selected ? QColor(Qt::white) : Color::textPrimary().resolved(scheme);
        // The mark is centred on the segment's height, since the font's line may be taller than
        // 13.
        const QRectF mark(rect.left(), rect.center().y() - markSide / 2, markSide, markSide);
        Symbols::paint(painter, mark, ProviderMark::symbolFor(item.id), ink);
        if (!showsName(item.id))
            return;
        painter.setFont(ostrel::font(FontRole::segmentLabel));
        painter.setPen(ink);
        // The title gets what is left of the measured width: of 59, 13 for the mark and 6 for the
        // gap leave 40.
        painter.drawText(QRectF(mark.right() + gap, rect.top(), rect.right() - mark.right() - gap, rect.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, item.title);
    };
    segments_->setLabel(std::move(label));
    // An item carries only an id, so the target is looked up again in the catalogue; an id not
    // found there changes nothing.
    segments_->setOnSelect([this](const Segments::Item& item) {
        for (const ContextTarget& target : model_.catalog().targets)
            if (QString::fromStdString(target.id) == item.id) {
                model_.chooseTarget(target);
                return;
            }
    });
    connect(&model_, &AppModel::targetChanged, this, &WhichAIControl::refresh);
    refresh();
}

bool WhichAIControl::showsName(const QString& id) const
{
    switch (names_) {
    case Names::all: return true;
    // Compares with the model's target, not the segments' selection, so the answer is right even
    // before refresh has moved the selection.
    case Names::selected: return id == QString::fromStdString(model_.target().id);
    case Names::none: return false;
    }
    return true;
}

// Runs once on construction and again whenever the target changes. Items go in before the
// selection and the tooltips, which both refer to them.
void WhichAIControl::refresh()
{
    std::vector<Segments::Item> items;
    for (const ContextTarget& target : model_.catalog().targets) {
        const QString name = QString::fromStdString(target.name);
        items.push_back({QString::fromStdString(target.id), name, name, std::nullopt});
    }
    segments_->setItems(std::move(items));
    segments_->setSelection(QString::fromStdString(model_.target().id));
    // The tooltip gives the name of a segment that shows only its mark.
    for (int i = 0; i < segments_->count(); ++i)
        segments_->segment(i)->setToolTip(segments_->items()[static_cast<size_t>(i)].title);
    // With Names::selected the title moves to another segment, so widths change even when the
    // items do not; both the row and this control must be measured again.
    segments_->updateGeometry();
    segments_->update();
    updateGeometry();
}

}  // namespace ostrel
