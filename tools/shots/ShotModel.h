#pragma once

// What pictures run on: a scheduler for which time stands still, and an application model
// over an empty scratch home that is never started, so it reads nothing.

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/platform/Scheduler.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"
#include "tools/sampledb/Generator.h"

#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <filesystem>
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

// A generated history of that size and a started model over it, on the picture's own kind
// of scheduler; the picture waits for the model as its scheduler allows.
template <class SchedulerType>
struct GeneratedHome {
    QTemporaryDir folder;
    MemorySettings settings;
    RedactionStore redactions{settings, RedactionSecret{[] { return FingerprintKey::random(); }}};
    PromptBank prompts{PromptStore(std::filesystem::path(folder.path().toStdString()) / "MyPrompts.json")};
    SchedulerType scheduler;
    Pools pools;
    std::unique_ptr<AppModel> model;

    GeneratedHome(uint64_t seed, int people, int groups, int messages)
    {
        sample::GeneratorOptions options;
        options.seed = seed;
        options.people = people;
        options.groups = groups;
        options.messages = messages;
        model = generatedModel(std::filesystem::path(folder.path().toStdString()), options, settings, redactions,
                               prompts, scheduler, pools);
    }
};

}  // namespace ostrel::shots
