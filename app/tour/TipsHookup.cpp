#include "app/tour/TipsHookup.h"

#include "app/model/AppModel.h"
#include "app/page/PageChrome.h"
#include "app/platform/Scheduler.h"
#include "app/tour/OstrelTips.h"
#include "app/tour/TipPopover.h"
#include "app/tourcore/TourAnchors.h"

#include <QEvent>

#include <map>

namespace ostrel {

TipsHookup::TipsHookup(QWidget* window, Inputs inputs) : QObject(window), window_(window), in_(std::move(inputs))
{
    AppModel& model = in_.model;
    for (auto signal : {&AppModel::phaseChanged, &AppModel::showingWhatsNewChanged, &AppModel::pendingExportChanged,
                        &AppModel::whatsNewAutoAllowedChanged, &AppModel::whatsNewPendingChanged})
        connect(&model, signal, this, &TipsHookup::pauseChanged);
    connect(&model.bulk(), &BulkExportDriver::phaseChanged, this, &TipsHookup::pauseChanged);
    connect(&model, &AppModel::didCopyChanged, this, [this] {
        if (in_.model.didCopy())
            OstrelTips::countCopy(in_.engine, in_.settings, in_.scheduler.currentDate(),
                                  in_.hotKeyWorks && in_.hotKeyWorks());
    });
    connect(&model, &AppModel::userRedactionsChanged, this, [this] {
        if (!tourStepShowing())
            in_.engine.donate(QLatin1String(OstrelTips::redacted));
    });
    counted_ = TipsRules::redactionCount(model);
    for (auto signal : {&AppModel::selectedIDChanged, &AppModel::presetChanged, &AppModel::customRangeChanged,
                        &AppModel::renderedResultChanged})
        connect(&model, signal, this, &TipsHookup::redactionViewChanged);
    // The page's marks come and go with the page: look again when it changes.
    connect(&model, &AppModel::detailChanged, this, &TipsHookup::refresh);
    connect(&in_.engine, &TipEngine::changed, this, &TipsHookup::refresh);
    pauseChanged();
}

TipsHookup::~TipsHookup()
{
    if (popover_)
        in_.engine.setHidden(popover_->tip());
}

TipPopover* TipsHookup::popover() const
{
    // A card waiting for its view to show again is not on screen.
    return popover_ != nullptr && !popover_->isHidden() ? popover_.data() : nullptr;
}

void TipsHookup::setChrome(PageChrome* chrome)
{
    if (chrome_ == chrome)
        return;
    if (chrome_)
        disconnect(chrome_, nullptr, this, nullptr);
    chrome_ = chrome;
    if (chrome_ == nullptr)
        return;
    connect(chrome_, &PageChrome::timelineExpandedChanged, this, [this] {
        if (chrome_ == nullptr)
            return;
        if (chrome_->timelineExpanded()) {
            if (!tourStepShowing())
                in_.engine.donate(QLatin1String(OstrelTips::customRangeOpened));
            return;
        }
        // The custom range tip explains the open timeline: it closes with it (Done, or a
        // preset chosen), seen, rather than staying over the strip for the rest of the day.
        if (popover_ && popover_->tip() == QLatin1String(OstrelTips::customRangeTip))
            in_.engine.invalidate(QLatin1String(OstrelTips::customRangeTip));
    });
}

bool TipsHookup::tourStepShowing() const
{
    return in_.tourStepShowing && in_.tourStepShowing();
}

bool TipsHookup::paused() const
{
    const AppModel& model = in_.model;
    return TipsRules::paused({
        .tourStepShowing = tourStepShowing(),
        .phaseReady = model.phase().kind == ModelPhase::Kind::ready,
        .sheetUp = model.activeSheet().has_value(),
        .pendingOutput = model.pendingExport().has_value(),
        .whatsNewAboutToOpen = model.whatsNewAutoAllowed() && model.whatsNewPending(),
    });
}

void TipsHookup::tourChanged()
{
    pauseChanged();
}

void TipsHookup::pauseChanged()
{
    const bool now = paused();
    if (in_.engine.parameter(QLatin1String(OstrelTips::paused)) != now)
        in_.engine.setParameter(QLatin1String(OstrelTips::paused), now);
    refresh();
}

void TipsHookup::redactionViewChanged()
{
    const TipsRules::RedactionCount next = TipsRules::redactionCount(in_.model);
    if (next == counted_)
        return;
    if (TipsRules::undoneRedaction(counted_, next, tourStepShowing()))
        in_.engine.invalidate(QLatin1String(OstrelTips::undoRedactTip));
    counted_ = next;
}

void TipsHookup::refreshSoon()
{
    QMetaObject::invokeMethod(this, &TipsHookup::refresh, Qt::QueuedConnection);
}

bool TipsHookup::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Hide || event->type() == QEvent::Show) && popover_ && watched == popover_->anchor())
        refreshSoon();
    return QObject::eventFilter(watched, event);
}

void TipsHookup::refresh()
{
    if (!window_)
        return;
    const Date now = in_.scheduler.currentDate();
    // The tip on screen stays while it may; otherwise the first marked tip that may show.
    const std::map<QString, TourAnchors::TipMark> marks = TourAnchors::tips(window_);
    QString moving;
    if (popover_) {
        const QString tip = popover_->tip();
        QWidget* anchor = popover_->anchor();
        if (in_.engine.shouldDisplay(tip, now)) {
            if (anchor != nullptr && anchor->isVisible()) {
                popover_->show();
                popover_->place();
                return;
            }
            // Its view hid or went. A page built again marks another view for the same tip: the
            // card moves there. With none on screen the card waits, hidden, for its view.
            const auto mark = marks.find(tip);
            if (mark == marks.end() || mark->second.view == nullptr || !mark->second.view->isVisible()) {
                popover_->hide();
                return;
            }
            moving = tip;
        } else {
            in_.engine.setHidden(tip);
        }
        popover_->deleteLater();
        popover_ = nullptr;
    }
    for (const auto& [tip, mark] : marks) {
        QWidget* anchor = mark.view;
        if (anchor == nullptr || !anchor->isVisible() || !in_.engine.shouldDisplay(tip, now))
            continue;
        auto* shown = new TipPopover(tip, anchor, mark.edge, window_, mark.clearOf);
        connect(shown, &TipPopover::closed, this, [this, tip = tip] { in_.engine.invalidate(tip); });
        // The tip goes with its view: a timeline closed (hidden or gone) takes its tip along.
        connect(anchor, &QObject::destroyed, this, &TipsHookup::refreshSoon);
        anchor->installEventFilter(this);
        in_.engine.markDisplayed(tip, now);
        popover_ = shown;
        // The card never takes the focus, so screen readers hear it through the live label.
        shown->appear(in_.scheduler);
        // A card moved to its view's successor was heard already.
        if (in_.announce && tip != moving)
            in_.announce(shown->spoken());
        return;
    }
}

}  // namespace ostrel
