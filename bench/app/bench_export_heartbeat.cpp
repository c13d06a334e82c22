// The main thread while a file is exported: the largest conversation of the 1,000,000-message
// sample (seed 1, kept as bench-model-1m.db and .vcf, shared with bench_model) is exported in
// each format through the model, with a 10 ms heartbeat timer running on the main thread.
// Reported per format: the time from the request to the saved file and the heartbeat's worst
// lateness, which is the longest the main thread was kept busy. Target: under 50 ms.

#include "app/model/AppModel.h"
#include "app/platform/Alert.h"
#include "app/platform/FileChooser.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "bench/BenchSupport.h"
#include "bench/EventWait.h"
#include "bench/Heartbeat.h"
#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/redaction/FingerprintKey.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace ostrel;
using Clock = std::chrono::steady_clock;

namespace {

// Every save panel is answered with the proposed name in one scratch folder.
class FolderChooser final : public FileChooser {
public:
    explicit FolderChooser(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::filesystem::path> chooseSaveFile(const std::string& name, const std::string&) override
    {
        return folder_ / name;
    }
    std::optional<std::filesystem::path> chooseNewFolder(const NewFolder& request) override
    {
        return folder_ / request.proposedName;
    }

private:
    std::filesystem::path folder_;
};

class PrintedAlert final : public Alert {
public:
    void show(const std::string& title, const std::string& message) override
    {
        std::printf("alert: %s: %s\n", title.c_str(), message.c_str());
        ++shown;
    }
    int shown = 0;
};


void exportsAndHeartbeat(const bench::SampleFiles& files)
{
    const std::filesystem::path saves = std::filesystem::absolute("bench-export-heartbeat");
    std::filesystem::remove_all(saves);
    std::filesystem::create_directories(saves);

    MemorySettings settings;
    RedactionStore redactions(settings, RedactionSecret{[key = FingerprintKey::random()] { return key; }});
    PromptBank prompts(PromptStore(std::filesystem::absolute("bench-export-prompts.json")));
    Pools pools;
    TimerScheduler scheduler(QCoreApplication::instance(), pools);
    FolderChooser chooser(saves);
    PrintedAlert alert;
    AppModel::Setup setup{settings, redactions, scheduler, pools};
    setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
    setup.promptBank = &prompts;
    setup.chatDB = files.db;
    setup.contactsFile = files.vcf;
    setup.region = "US";
    setup.fileChooser = &chooser;
    setup.alert = &alert;
    auto model = std::make_unique<AppModel>(std::move(setup));

    model->start();
    bench::runUntil([&] { return model->phase().is(ModelPhase::Kind::ready); });
    bench::runUntil([&] { return !model->isIndexingContent(); });
    const std::vector<Conversation>& list = model->conversations();
    const Conversation& largest = *std::max_element(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.messageCount < b.messageCount;
    });
    model->select(largest.id);
    bench::runUntil([&] { return !model->fullRecords().empty() && model->selectedID() == largest.id; });
    bench::runUntil([&] { return !model->isRenderingTranscript(); });
    pools.settle();
    // The gate lets a file out only once the payload has been measured.
    if (!model->meter())
        model->setMeter(TokenMeter{.tokens = 1, .window = 1, .messageCount = static_cast<int64_t>(largest.messageCount)});
    std::printf("largest conversation: %zu records\n", model->fullRecords().size());

    bench::Heartbeat heartbeat;
    double worstOfAll = 0;
    for (const ExportFormat format : allExportFormats) {
        const int alerts = alert.shown;
        model->setLastDownload(std::nullopt);
        heartbeat.start();
        const auto start = Clock::now();
        // The conversation holds flagged items, so the request is made as the warning's
        // go-ahead makes it; unacknowledged it would wait on the warning for ever.
        model->perform(PendingExport::exportFile(format), true);
        bench::runUntil([&] { return model->lastDownload().has_value() || alert.shown != alerts; });
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        heartbeat.stop();
        worstOfAll = std::max(worstOfAll, heartbeat.worst());
        std::printf("%-5s saved in %.3f s (%s), heartbeat worst lateness %lld ms\n", std::string(rawValue(format)).c_str(),
                    took,
                    model->lastDownload()
                        ? (std::to_string(std::filesystem::file_size(model->lastDownload()->url)) + " bytes").c_str()
                        : "not saved",
                    static_cast<long long>(heartbeat.worst()));
    }
    std::printf("heartbeat worst lateness over every export: %lld ms (target under 50 ms)\n",
                static_cast<long long>(worstOfAll));
    model.reset();
    pools.waitForJobs();
    std::filesystem::remove_all(saves);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::inChild([] { bench::millionMessageSample("bench-model-1m"); });
    const bench::SampleFiles files{std::filesystem::absolute("bench-model-1m.db"),
                                   std::filesystem::absolute("bench-model-1m.vcf")};
    bench::inChild([&] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QGuiApplication application(argc, argv);
        exportsAndHeartbeat(files);
    });
    return 0;
}
