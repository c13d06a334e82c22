/*
 * Keeps a row of segments in step with the model and the page chrome, and turns a pick into a
 * change of preset or of the timeline. refresh() rebuilds items, selection and tooltips from
 * current state, and stores each segment's fit in fits_. The size and paint callbacks read that
 * map through fit(), so measuring and drawing agree on whether there is a dot. A pick goes through
 * choose(), which changes the model or chrome; their signals then bring the control back to
 * refresh().
 */
#include "app/page/HowMuchControl.h"

#include "app/page/FitDot.h"
#include "app/tourcore/TourAnchors.h"
#include "app/page/PageChrome.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/SectionLabel.h"
#include "app/style/SegmentButton.h"
#include "app/style/Segments.h"

#include "app/model/AppModel.h"

#include "ostrelkit/fit/FitEstimate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr double dotGap = 5;

}  // namespace

HowMuchControl::HowMuchControl(AppModel& model, PageChrome& chrome, std::function<void()> onCustom, bool showsFit,
                               QWidget* parent)
    : QWidget(parent), model_(model), chrome_(chrome), onCustom_(std::move(onCustom)), showsFit_(showsFit),
      segments_(new Segments(this))
{
    setObjectName(QStringLiteral("howMuch"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SectionLabel(QStringLiteral("How much"), this));
    layout->addWidget(segments_, 0, Qt::AlignLeft);
    segments_->setAccessibleName(QStringLiteral("How much"));
    tourTarget(this, TourTarget::howMuch);

    Segments::Label label;
    // Must reserve just what the paint callback uses: the title alone, or the title plus the dot's
    // side and dotGap. If the two differed, the text would be cut or stand off its place.
    label.size = [this](const Segments::Item& item) {
        const QFontMetricsF metrics(ostrel::font(FontRole::segmentLabel));
        QSizeF size(metrics.horizontalAdvance(item.title), metrics.height());
        // The item carries only its raw name, so the segment is looked up from it; an unknown id
        // is measured as plain text.
        const auto segment = HowMuchText::fromRawValue(item.id.toStdString());
        if (segment && fit(*segment))
            size.rwidth() += FitDot::side + dotGap;
        return size;
    };
    label.paint = [this](QPainter& painter, const QRectF& rect, const Segments::Item& item, bool selected,
                         ColorScheme scheme) {
        const auto segment = HowMuchText::fromRawValue(item.id.toStdString());
        QRectF text = rect;
        if (segment) {
            if (const std::optional<bool> fits = fit(*segment)) {
                // Centred on the rectangle's height at its left edge; the title then starts dotGap
                // to the right of it.
                const QRectF dot(rect.left(), rect.center().y() - FitDot::side / 2, FitDot::side, FitDot::side);
                FitDot::paint(painter, dot, *fits, selected, scheme);
                text.setLeft(dot.right() + dotGap);
            }
        }
        painter.setFont(ostrel::font(FontRole::segmentLabel));
        painter.setPen(selected ? QColor(Qt::white) : Color::textPrimary().resolved(scheme));
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, item.title);
    };
    segments_->setLabel(std::move(label));
    segments_->setOnSelect([this](const Segments::Item& item) {
        if (const auto segment = HowMuchText::fromRawValue(item.id.toStdString()))
            choose(*segment);
    });

    // These signals share one pointer type, so one loop connects them. Each can alter a fit, a
    // count, a title or the selection, and refresh() recomputes them all.
    for (const auto signal : {&AppModel::presetChanged, &AppModel::timelineChanged, &AppModel::meterChanged,
                              &AppModel::planChanged, &AppModel::targetChanged, &AppModel::fullRecordsChanged,
                              &AppModel::recordsSpanChanged, &AppModel::conversationSpanChanged})
        connect(&model_, signal, this, &HowMuchControl::refresh);
    connect(&chrome_, &PageChrome::timelineExpandedChanged, this, &HowMuchControl::refresh);
    connect(&chrome_, &PageChrome::ratioChanged, this, &HowMuchControl::refresh);
    refresh();
}

void HowMuchControl::setShowsFit(bool showsFit)
{
    if (showsFit == showsFit_)
        return;
    showsFit_ = showsFit;
    refresh();
}

std::optional<bool> HowMuchControl::fit(HowMuch segment) const
{
    // A segment not in the map and one stored without an answer look the same to callers: no dot.
    const auto found = fits_.find(segment);
    return found == fits_.end() ? std::nullopt : found->second;
}

void HowMuchControl::refresh()
{
    // The map is filled again before setItems() hands over the new items, since the label
    // callbacks read it for those items.
    fits_.clear();
    const FitInputs inputs = model_.fitInputs();
    // Also guards the dereference of the timeline in the loop: without a timeline no FitEstimate
    // is built and each fit stays empty.
    const bool estimate = showsFit_ && model_.timeline().has_value();
    std::vector<Segments::Item> items;
    std::vector<QString> tooltips;
    for (const HowMuch segment : allHowMuch) {
        const std::optional<DatePreset> preset = HowMuchText::preset(segment);
        std::optional<bool> fits;
        if (estimate && preset)
            fits = FitEstimate{inputs, *model_.timeline(), chrome_.ratio()}.fits(*preset);
        fits_[segment] = fits;
        // The count does not depend on showsFit_, so a tooltip can give the number of messages
        // while fits are hidden. Custom has no preset and therefore no count.
        const std::optional<int64_t> count = preset ? model_.messageCount(*preset) : std::nullopt;
        const QString title = QString::fromStdString(HowMuchText::title(segment, model_.preset()));
        const auto spoken = HowMuchText::spokenValue(segment, fits);
        items.push_back({QString::fromStdString(std::string(HowMuchText::rawValue(segment))), title, title,
                         spoken ? std::optional(QString::fromStdString(*spoken)) : std::nullopt});
        tooltips.push_back(QString::fromStdString(HowMuchText::help(segment, count, fits)));
    }
    segments_->setItems(std::move(items));
    segments_->setSelection(QString::fromStdString(
        std::string(HowMuchText::rawValue(HowMuchText::selected(model_.preset(), chrome_.timelineExpanded())))));
    // Tooltips were gathered in the order of allHowMuch, the same as the items, so one index
    // serves both.
    for (int i = 0; i < segments_->count(); ++i)
        if (QWidget* button = segments_->segment(i))
            button->setToolTip(tooltips[static_cast<size_t>(i)]);
    // A dot that comes or goes changes a segment's width, so both the row and this control report
    // their geometry anew.
    segments_->updateGeometry();
    segments_->update();
    updateGeometry();
}

void HowMuchControl::choose(HowMuch segment)
{
    if (segment == HowMuch::custom) {
        // The caller's action replaces the toggle entirely; the timeline is then left as it was.
        if (onCustom_) {
            onCustom_();
            return;
        }
        chrome_.setTimelineExpanded(!chrome_.timelineExpanded());
        return;
    }
    // Closed at once, not in the queued step: while the timeline is open, selected() answers
    // custom whatever the preset is.
    chrome_.setTimelineExpanded(false);
    // Only custom lacks a preset, and it has returned above. The step queued below captures the
    // model and this value, not the control, so it does not rely on the control still existing.
    const DatePreset preset = *HowMuchText::preset(segment);
    // For the conversation the user reached: chosen while its page is on its way, the range
    // waits for it in its turn, since opening a conversation sets that conversation's range.
    model_.whenSelectionCurrent([&model = model_, preset] {
        // Compared when the step runs, not when the user clicked, because the preset may have
        // changed during the wait. An equal preset skips the recompute.
        if (model.preset() == preset)
            return;
        model.setPreset(preset);
        model.rememberPlace();
        model.recompute();
    });
}

}  // namespace ostrel
