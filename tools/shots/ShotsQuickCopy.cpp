// The Quick Copy panel over a model loaded from a small generated home: at rest, with no
// match, with no conversations at all, with flagged items, just copied, still preparing, and
// past what the plan can paste.

#include "tools/shots/ApplicationIcon.h"
#include "tools/shots/PictureClock.h"
#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/model/AppModel.h"
#include "app/page/PageChrome.h"
#include "app/platform/Pools.h"
#include "app/quickcopy/QuickCopyFlow.h"
#include "app/quickcopy/QuickCopyPanel.h"
#include "app/quickcopy/QuickCopyView.h"
#include "app/style/Motion.h"
#include "app/style/PaperPanel.h"
#include "tools/sampledb/Generator.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace ostrel::shots {
namespace {

// A model over a small generated home, started, with a conversation open.
struct QuickCopyModel : GeneratedHome<StillScheduler> {
    QuickCopyModel() : GeneratedHome(7, 14, 4, 4000)
    {
        pools.settle();
    }

    // Opens the first listed conversation with (or without) flagged items.
    void open(bool flagged)
    {
        for (size_t index = 0; index < std::min<size_t>(model->conversations().size(), QuickCopyFlow::maxHits);
             ++index) {
            model->select(model->conversations()[index].id);
            pools.settle();
            if (model->detectedSecrets().empty() != flagged)
                return;
        }
    }

    static QuickCopyModel& shared()
    {
        static QuickCopyModel instance;
        return instance;
    }
};

// The same home on a clock that moves only when a picture moves it, for pictures part of
// the way through a change.
struct MovingQuickCopyModel : GeneratedHome<PictureClock> {
    MovingQuickCopyModel() : GeneratedHome(7, 14, 4, 4000)
    {
        pools.settle();
        scheduler.advance(1);
        pools.settle();
        for (const Conversation& conversation : model->conversations()) {
            model->select(conversation.id);
            pools.settle();
            scheduler.advance(1);
            pools.settle();
            if (model->detectedSecrets().empty())
                return;
        }
    }

    static MovingQuickCopyModel& shared()
    {
        static MovingQuickCopyModel instance;
        return instance;
    }
};

// The panel's content as the panel shows it, with the flow and chrome it runs on.
class PanelShot final : public QWidget {
public:
    // `then`, when given, runs once the view shows `state`: a change the picture catches
    // part of the way through.
    PanelShot(AppModel& model, const std::function<void(QuickCopyFlow&)>& state,
              const std::function<void(QuickCopyFlow&)>& then = {})
        : flow_(model, {}), chrome_()
    {
        giveApplicationIcon();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        auto* paper = new PaperPanel(QuickCopyPanel::radius, this);
        paper->setFixedWidth(QuickCopyPanel::standardWidth);
        auto* paperLayout = new QVBoxLayout(paper);
        paperLayout->setContentsMargins(0, 0, 0, 0);
        flow_.begin("");
        state(flow_);
        // A search runs on the pool and lists its hits from the main thread's event loop: the
        // picture is of the hits of the text in the field, once they are listed.
        model.pools().settle();
        auto* view = new QuickCopyView(model, flow_, chrome_, paper);
        view->restart();
        paperLayout->addWidget(view);
        layout->addWidget(paper);
        if (then) {
            show();
            QApplication::processEvents();
            then(flow_);
        }
    }

private:
    QuickCopyFlow flow_;
    PageChrome chrome_;
};

std::unique_ptr<QWidget> panel(bool flagged, const std::function<void(QuickCopyFlow&)>& state)
{
    QuickCopyModel& shot = QuickCopyModel::shared();
    shot.model->setPlan(shot.model->target().pasteTiers.back());
    shot.open(flagged);
    return std::make_unique<PanelShot>(*shot.model, state);
}

const Registration idle{{"quickcopy-idle", "Quick Copy at rest on the open conversation",
                         [](const ShotContext&) { return panel(false, [](QuickCopyFlow&) {}); }}};
const Registration noMatch{{"quickcopy-no-match", "Quick Copy with a search that matches no one",
                            [](const ShotContext&) {
                                return panel(false, [](QuickCopyFlow& flow) { flow.begin("zqxjv"); });
                            }}};
const Registration textHits{{"quickcopy-text-hits", "Quick Copy with a search found in message text: excerpts, emoji in colour",
                             [](const ShotContext&) {
                                 return panel(false, [](QuickCopyFlow& flow) { flow.begin("dinner"); });
                             }}};
const Registration noConversations{{"quickcopy-no-conversations", "Quick Copy before Ostrel can read Messages",
                                    [](const ShotContext&) -> std::unique_ptr<QWidget> {
                                        return std::make_unique<PanelShot>(*ShotModel::shared().model,
                                                                           [](QuickCopyFlow&) {});
                                    }}};
const Registration flagged{{"quickcopy-flagged", "Quick Copy asking about flagged items",
                            [](const ShotContext&) {
                                return panel(true, [](QuickCopyFlow& flow) {
                                    flow.show(OutputGate::Decision::warn(2), true);
                                });
                            }}};
const Registration copied{{"quickcopy-copied", "Quick Copy right after copying", [](const ShotContext&) {
                               return panel(false, [](QuickCopyFlow& flow) {
                                   flow.show(OutputGate::Decision::proceed(), true);
                               });
                           }}};
const Registration notReady{{"quickcopy-not-ready", "Quick Copy when the payload was still being prepared",
                             [](const ShotContext&) {
                                 return panel(false, [](QuickCopyFlow& flow) {
                                     flow.show(OutputGate::Decision::notReady(), true);
                                 });
                             }}};
const Registration blocked{{"quickcopy-blocked", "Quick Copy on a conversation past the plan's paste limit",
                            [](const ShotContext&) {
                                QuickCopyModel& shot = QuickCopyModel::shared();
                                shot.model->setPlan(shot.model->target().conservativeTier());
                                // The longest conversation of the list.
                                const Conversation* longest = nullptr;
                                for (const Conversation& conversation : shot.model->conversations())
                                    if (longest == nullptr || conversation.messageCount > longest->messageCount)
                                        longest = &conversation;
                                if (longest == nullptr)
                                    return std::make_unique<PanelShot>(*shot.model, [](QuickCopyFlow&) {});
                                shot.model->select(longest->id);
                                shot.pools.settle();
                                return std::make_unique<PanelShot>(*shot.model, [name = longest->displayName](QuickCopyFlow& flow) {
                                    flow.begin(name);
                                });
                            }}};

// Return pressed: the hero half-way from its Copy title to "Copied", its tint half-way to
// the success colour, the status line fading in.
const Registration copying{{"quickcopy-copying", "Quick Copy half-way through its change to copied",
                            [](const ShotContext&) -> std::unique_ptr<QWidget> {
                                MovingQuickCopyModel& shot = MovingQuickCopyModel::shared();
                                shot.model->setPlan(shot.model->target().pasteTiers.back());
                                return std::make_unique<PanelShot>(
                                    *shot.model, [](QuickCopyFlow&) {},
                                    [&shot](QuickCopyFlow& flow) {
                                        const bool wasInstant = Motion::instant();
                                        Motion::setInstant(false);
                                        flow.show(OutputGate::Decision::proceed(), true);
                                        QApplication::processEvents();
                                        // The fade rises steeply: a fiftieth of a second in is half-way.
                                        shot.scheduler.advance(0.02);
                                        Motion::setInstant(wasInstant);
                                    });
                            }}};

}  // namespace
}  // namespace ostrel::shots
