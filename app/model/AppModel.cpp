#include "app/model/AppModel.h"

#include "app/model/DatabaseAccess.h"
#include "app/model/DeviceIdentity.h"
#include "app/model/ScopeRendererSlot.h"
#include "app/model/WhatsNewStore.h"
#include "app/platform/DeviceSource.h"

#include "ostrelkit/contacts/ContactsFile.h"
#include "ostrelkit/contacts/DesktopAddressBook.h"
#include "ostrelkit/contacts/HandleNormalizer.h"
#include "ostrelkit/fit/DetectionCache.h"
#include "ostrelkit/platform/ApplicationDataFolder.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"

#include <utility>

namespace ostrel {
namespace {

LastPlaceStore makeLastPlace(const AppModel::Setup& setup)
{
    if (setup.lastPlace)
        return *setup.lastPlace;
    // Without a machine identity the key still has to be stable across launches: the
    // fallback identifier kept in the settings stands in.
    struct NoDevice final : DeviceSource {
        std::optional<std::string> hardwareID() const override { return std::nullopt; }
    };
    static const NoDevice none;
    const DeviceSource& device = setup.device != nullptr ? *setup.device : none;
    return LastPlaceStore(setup.defaults, DeviceIdentity::placeSecret(device, setup.defaults));
}

}  // namespace

AppModel::AppModel(Setup setup, QObject* parent)
    : QObject(parent),
      defaults_(setup.defaults),
      redactionStore_(setup.redactionStore),
      scheduler_(setup.scheduler),
      pools_(setup.pools),
      catalog_(setup.catalog != nullptr ? setup.catalog : &TargetCatalog::shared()),
      chatDB_(setup.chatDB.value_or(MessagesAccess::chatDBURL())),
      probe_(setup.probe ? setup.probe
                         : Probe([](const std::filesystem::path& path) { return MessagesAccess::probeChatDB(path); })),
      dateBounds_(setup.dateBounds ? setup.dateBounds
                                   : DateBoundsReader([](const std::filesystem::path& path) {
                                         return ChatDatabase(path).messageDateBounds();
                                     })),
      contactsFile_(setup.contactsFile),
      addressBook_(setup.addressBook != nullptr ? *setup.addressBook : DesktopAddressBook::desktop()),
      environment_(setup.environment ? *setup.environment : Environment::process()),
      region_(setup.region),
      access_(setup.access != nullptr ? setup.access : &DatabaseAccess::shared()),
      clipboard_(setup.clipboard),
      announcer_(setup.announcer),
      alert_(setup.alert),
      fileChooser_(setup.fileChooser),
      sound_(setup.sound),
      lastPlace_(makeLastPlace(setup)),
      promptBank_(setup.promptBank),
      detections_(std::make_shared<DetectionCache>(std::vector<MessageRecord>{}))
{
    target_ = catalog_->defaultTarget();
    plan_ = target_.conservativeTier();
    people_.region = region_.value_or(ContactsMap::currentRegion());
    if (promptBank_ == nullptr) {
        // Typing into a saved prompt saves on every change: the disk is never waited for here.
        ownBank_ = std::make_unique<PromptBank>(PromptStore::standard(environment_), WallClock::system(),
                                                PromptBank::Writing::onWriterThread);
        promptBank_ = ownBank_.get();
    }
    undoStack_ = setup.undoStack;
    settingsUndoStack_ = setup.settingsUndoStack;
    isKeyPress_ = setup.isKeyPress ? setup.isKeyPress : [] { return false; };
    keyWork_ = setup.keyWork;
    if (!keyWork_)
        keyWork_ = [&pools = pools_](std::function<void()> job) { pools.run(Pools::Priority::waiting, std::move(job)); };
    applyStoredSettings();
    // What waits for the open conversation's page looks again at each change that may end the wait.
    for (void (AppModel::*changed)() : {&AppModel::selectedIDChanged, &AppModel::detailChanged, &AppModel::meterChanged,
                                        &AppModel::isRenderingTranscriptChanged, &AppModel::heldSelectionChanged,
                                        &AppModel::trimInFlightChanged})
        connect(this, changed, this, &AppModel::noteSettleChange);
    connect(this, &AppModel::isRenderingTranscriptChanged, this, &AppModel::speakShownRedaction);
    // With redactions saved, the first page will want the key: the secret store is asked
    // now, while the process is small and nothing waits on it yet.
    if (!redactionStore_.secret().atHand() && redactionStore_.hasSaved())
        fetchRedactionKey();
}

AppModel::~AppModel()
{
    flushRedactionSaves();
    // Background waits hold the model weakly; stop them so that none outlives it by long.
    for (std::optional<Task>* task : {&indexTask_, &activityPollTask_, &emptyStateTask_, &messageWatchTask_,
                                      &failedFileTask_, &fillInDebounce_, &renderTask_, &trimTask_,
                                      &addressBookRead_, &addressBookRetry_})
        if (*task)
            (*task)->cancel();
    watchActive_->store(false);
    detections_->stop();
    if (scopeRenderers_)
        scopeRenderers_->cancel();
}

// ---- Observers

void AppModel::setPhase(ModelPhase phase)
{
    if (phase_ == phase)
        return;
    phase_ = std::move(phase);
    watchActive_->store(phase_.is(ModelPhase::Kind::empty) || phase_.is(ModelPhase::Kind::noDatabase));
    Q_EMIT phaseChanged();
    if (phase_.is(ModelPhase::Kind::empty) || phase_.is(ModelPhase::Kind::noDatabase))
        watchForMessages();
}

void AppModel::setFullRecords(SharedRecords records, std::shared_ptr<DetectionCache> detections,
                              std::optional<bool> sameAsShown)
{
    if (!records)
        records = std::make_shared<const std::vector<MessageRecord>>();
    const bool changed = sameAsShown ? !*sameAsShown : *records != *fullRecords_;
    discard(std::exchange(fullRecords_, std::move(records)));
    // A pass still running over the old records must not publish into the new ones.
    detections_->stop();
    if (!detections || detections->sharedRecords() != fullRecords_)
        detections = std::make_shared<DetectionCache>(fullRecords_);
    discard(std::exchange(detections_, std::move(detections)));
    if (scopeRenderers_)
        scopeRenderers_->cancel();
    // The cache and the renderer read the one list the page shows.
    discard(std::exchange(scopeRenderers_, std::make_shared<ScopeRendererSlot>(fullRecords_)));
    discard(std::exchange(scopeMemo_, nullptr));
    if (changed)
        Q_EMIT fullRecordsChanged();
}

void AppModel::setFillInTopic(std::string topic)
{
    if (topic == fillInTopic_)
        return;
    fillInTopic_ = std::move(topic);
    Q_EMIT fillInTopicChanged();
    setExportBlocker(std::nullopt);
    if (selectedPrompt_ && selectedPrompt_->fillIn)
        schedulePayloadRefresh();
}

}  // namespace ostrel
