/*
 * Shows and hides the Quick Copy panel and ties its flow, view and hot key together. A trigger
 * passes the gate, then toggles; a showing borrows the model's conversation, starts the flow and
 * presents the panel. Hiding it, by whatever route, comes back through the hide report, which ends
 * the flow and then returns the model's conversation. Until the first configuration nothing is
 * shown. The callbacks hold guarded pointers, since they may run after the controller is gone.
 */
#include "app/quickcopy/QuickCopyController.h"

#include "app/quickcopy/QuickCopyFlow.h"
#include "app/quickcopy/QuickCopyPanel.h"
#include "app/quickcopy/QuickCopyShortcut.h"
#include "app/quickcopy/QuickCopyView.h"

#include "app/model/AppModel.h"
#include "app/page/PageChrome.h"
#include "app/page/TimelineNotices.h"
#include "app/style/PaperPanel.h"

#include <QVBoxLayout>

namespace ostrel {

QuickCopyController::QuickCopyController(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), chrome_(std::make_unique<PageChrome>())
{
}

QuickCopyController::~QuickCopyController()
{
    // The panel's hide report needs the flow and the model; a panel still up goes quietly.
    if (panel_) {
        panel_->setOnHide({});
        delete panel_.data();
    }
}

void QuickCopyController::configure(OpenMain openMain)
{
    openMain_ = std::move(openMain);
    // A repeated call has already swapped the opener above; the hot key and its callbacks are set
    // up once.
    if (configured_)
        return;
    configured_ = true;
    if (setup_.makeHotKey) {
        hotKey_ = setup_.makeHotKey([self = QPointer<QuickCopyController>(this)](const GlobalHotKey::Press&) {
            if (self)
                self->trigger();
        });
    }
    // Without a maker there is no hot key, and the shortcut is reported as not working.
    QuickCopyShortcut::setWorks(hotKey_ && hotKey_->isRegistered());
    // A desktop that hands the key out over its bus answers later.
    if (hotKey_)
        hotKey_->setOnChange([self = QPointer<QuickCopyController>(this)] {
            if (!self)
                return;
            QuickCopyShortcut::setWorks(self->hotKey_->isRegistered());
            if (self->setup_.refreshTip)
                self->setup_.refreshTip();
        });
    if (setup_.refreshTip)
        setup_.refreshTip();
}

void QuickCopyController::trigger()
{
    if (setup_.passGate && !setup_.passGate())
        return;
    toggle();
}

bool QuickCopyController::isShown() const
{
    return panel_ && panel_->isVisible();
}

void QuickCopyController::toggle()
{
    if (isShown())
        panel_->hide();
    else
        show("");
}

void QuickCopyController::makePanel()
{
    // The flow comes first because the view takes a reference to it. Its hooks look up `panel_`
    // and `view_` when they run, so both may still be null here.
    flow_ = new QuickCopyFlow(setup_.model,
                              {
                                  .close = [self = QPointer<QuickCopyController>(this)] {
                                      if (self && self->panel_)
                                          self->panel_->hide();
                                  },
                                  .openMain = [self = QPointer<QuickCopyController>(this)](bool showTimeline) {
                                      if (self)
                                          self->openOstrel(showTimeline);
                                  },
                                  .announce = [self = QPointer<QuickCopyController>(this)](const std::string& text) {
                                      if (self && self->view_)
                                          self->view_->announce(text);
                                  },
                                  .reduceMotion = setup_.reduceMotion,
                                  .copies = setup_.copies,
                              },
                              this);
    auto* paper = new PaperPanel(QuickCopyPanel::radius);
    auto* paperLayout = new QVBoxLayout(paper);
    paperLayout->setContentsMargins(0, 0, 0, 0);
    view_ = new QuickCopyView(setup_.model, *flow_, *chrome_, paper);
    paperLayout->addWidget(view_);
    panel_ = new QuickCopyPanel(paper);
    panel_->setOnHide([self = QPointer<QuickCopyController>(this)] {
        if (self)
            self->hidden();
    });
    view_->setOnResize([self = QPointer<QuickCopyController>(this)](double height) {
        if (self && self->panel_)
            self->panel_->resizeTo(height);
    });
}

void QuickCopyController::show(const std::string& query)
{
    if (!configured_)
        return;
    if (setup_.invalidateTip)
        setup_.invalidateTip();
    if (!panel_)
        makePanel();
    setup_.model.beginQuickCopy();
    setup_.model.restoreQuickCopyPrompt();
    // The flow starts after the two model calls: with an empty query its search runs at once and
    // reads the model's selected conversation to place the highlight.
    flow_->begin(query);
    if (setup_.applyScheme)
        setup_.applyScheme(panel_);
    // With no hook the panel counts as composited; otherwise the hook is asked at each showing, so
    // a change in between is picked up.
    panel_->setCompositing(!setup_.compositing || setup_.compositing());
    panel_->place();
    view_->restart();
    panel_->present();
}

void QuickCopyController::hidden()
{
    // The showing ends before the model gets its conversation back, so that nothing the
    // panel started lands on the restored one.
    flow_->end();
    // The model is told whether this is a plain hide (true) or a hand-off to the main window
    // (false).
    setup_.model.endQuickCopy(!handingOff_);
    handingOff_ = false;
}

void QuickCopyController::openOstrel(bool showTimeline)
{
    // Set only while the panel is up, because only its hide report clears the flag. Set for a
    // hidden panel, it would stay and make the next plain hide look like a hand-off.
    handingOff_ = isShown();
    if (panel_)
        panel_->hide();
    QWidget* main = openMain_ ? openMain_() : nullptr;
    if (!showTimeline || main == nullptr)
        return;
    // The window may be destroyed during the 200 ms pause, hence the guarded pointer.
    setup_.scheduler.schedule(timelineDelay, [main = QPointer<QWidget>(main)] {
        if (main)
            TimelineNotices::of(main).showTimeline();
    });
}

}  // namespace ostrel
