// The Quick Copy panel over a model loaded from a small generated home: at rest, with no
// match, with no conversations at all, with flagged items, just copied, still preparing, and
// past what the plan can paste.

#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/model/AppModel.h"
#include "app/page/PageChrome.h"
#include "app/platform/Pools.h"
#include "app/quickcopy/QuickCopyFlow.h"
#include "app/quickcopy/QuickCopyPanel.h"
#include "app/quickcopy/QuickCopyView.h"
#include "app/style/PaperPanel.h"
#include "tools/sampledb/Generator.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"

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

// The panel's content as the panel shows it, with the flow and chrome it runs on.
class PanelShot final : public QWidget {
public:
    PanelShot(AppModel& model, const std::function<void(QuickCopyFlow&)>& state)
        : flow_(model, {}), chrome_()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        auto* paper = new PaperPanel(QuickCopyPanel::radius, this);
        paper->setFixedWidth(QuickCopyPanel::standardWidth);
        auto* paperLayout = new QVBoxLayout(paper);
        paperLayout->setContentsMargins(0, 0, 0, 0);
        flow_.begin("");
        state(flow_);
        auto* view = new QuickCopyView(model, flow_, chrome_, paper);
        view->restart();
        paperLayout->addWidget(view);
        layout->addWidget(paper);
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

}  // namespace
}  // namespace ostrel::shots
