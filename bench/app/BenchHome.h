#pragma once

// A model of the application over a sample home, started and waited for until its list is
// ready and its search index built, with the services a view benchmark needs in memory
// (settings, redaction key, prompts, clipboard) and real timers and pools.

#include "app/model/AppModel.h"
#include "app/platform/MemoryClipboard.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "bench/BenchSupport.h"
#include "bench/EventWait.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>

namespace ostrel::bench {

struct BenchHome {
    explicit BenchHome(const SampleFiles& files, const std::string& stem)
        : redactions(settings, RedactionSecret{[key = FingerprintKey::random()] { return key; }}),
          prompts(PromptStore(std::filesystem::absolute(stem + "-prompts.json"))),
          scheduler(QCoreApplication::instance(), pools)
    {
        AppModel::Setup setup{settings, redactions, scheduler, pools};
        setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
        setup.promptBank = &prompts;
        setup.chatDB = files.db;
        setup.contactsFile = files.vcf;
        setup.region = "US";
        setup.clipboard = &clipboard;
        model = std::make_unique<AppModel>(std::move(setup));
        model->start();
        runUntil([this] { return model->phase().is(ModelPhase::Kind::ready); });
        runUntil([this] { return !model->isIndexingContent(); });
    }
    ~BenchHome()
    {
        model.reset();
        pools.waitForJobs();
    }

    MemorySettings settings;
    RedactionStore redactions;
    PromptBank prompts;
    MemoryClipboard clipboard;
    Pools pools;
    TimerScheduler scheduler;
    std::unique_ptr<AppModel> model;
};

}  // namespace ostrel::bench
