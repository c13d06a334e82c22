#pragma once

// What pictures run on: a scheduler for which time stands still, and an application model
// over an empty scratch home that is never started, so it reads nothing.

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/platform/Scheduler.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/redaction/RedactionStore.h"
#include "tools/sampledb/Generator.h"

#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace ostrel::shots {

// Time stands still at one fixed date and nothing scheduled ever fires.
class StillScheduler final : public Scheduler {
public:
    SteadyClock& clock() override { return SteadyClock::system(); }
    Date currentDate() const override { return Date{1'772'721'000.0}; }
    Handle schedule(Duration, std::function<void()>) override { return Handle(std::make_shared<std::atomic<bool>>(true)); }
};

// Each picture sets the state it shows; one made per picture keeps a picture's settings
// from leaking into the next.
struct ShotModel {
    QTemporaryDir folder;
    MemorySettings settings;
    RedactionStore redactions;
    PromptBank prompts;
    StillScheduler scheduler;
    Pools pools;
    std::unique_ptr<AppModel> model;

    ShotModel();

    // One for the whole run, for pictures that only set the phase.
    static ShotModel& shared();
};

// A generated history in `home` (chat.db and contacts.vcf) and a model over it made of the
// caller's services, started; the caller waits for it to load as its scheduler allows.
std::unique_ptr<AppModel> generatedModel(const std::filesystem::path& home, const sample::GeneratorOptions& options,
                                         MemorySettings& settings, RedactionStore& redactions, PromptBank& prompts,
                                         Scheduler& scheduler, Pools& pools);

}  // namespace ostrel::shots
