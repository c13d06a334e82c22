// The main thread during Export All with its sheet on screen: every conversation of the
// 1,000,000-message sample (seed 1, kept as bench-model-1m.db and .vcf, shared with
// bench_model) is counted and written as text through the model's driver while the sheet
// shows each phase, with a 10 ms heartbeat timer on the main thread. Reported: the time to
// the summary, the heartbeat's worst lateness (target under 50 ms) and how often the
// progress screen painted against the frames the run lasted (target: at most one a frame).

#include "app/model/AppModel.h"
#include "app/platform/FileChooser.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/TimerScheduler.h"
#include "app/shell/ExportAllScreens.h"
#include "app/shell/ExportAllSheet.h"
#include "app/style/Motion.h"
#include "bench/BenchSupport.h"
#include "bench/EventWait.h"
#include "bench/Heartbeat.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/redaction/FingerprintKey.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

#include <cstdio>

using namespace ostrel;

namespace {

// Answers for the file dialogs at once with a path under one folder, so the export runs without
// anyone at the screen.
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

// Counts the paints of the progress screen's widgets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Counts and passes the event on, so the widget still paints. The filter sits on every child
    // of the progress screen, hence the check for the bar itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<CopperProgress*>(watched) != nullptr)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};


// Drives one whole export through the sheet as a user would: start the model, choose text, wait
// for the counted confirmation, accept, wait for the summary. The runUntil calls keep the event
// loop turning, which lets the heartbeat fire while the work goes on.
void exportAll(const bench::SampleFiles& files)
{
    const std::filesystem::path saves = std::filesystem::absolute("bench-export-all-sheet");
    // Clears what an interrupted run may have left, so each export starts with an empty folder.
    std::filesystem::remove_all(saves);
    std::filesystem::create_directories(saves);

    MemorySettings settings;
    // The key is drawn once, when the lambda is made, so every call returns the same one.
    RedactionStore redactions(settings, RedactionSecret{[key = FingerprintKey::random()] { return key; }});
    PromptBank prompts(PromptStore(std::filesystem::absolute("bench-export-all-prompts.json")));
    Pools pools;
    TimerScheduler scheduler(QCoreApplication::instance(), pools);
    FolderChooser chooser(saves);
    AppModel::Setup setup{settings, redactions, scheduler, pools};
    setup.lastPlace = LastPlaceStore(settings, LastPlaceStore::Key{});
    setup.promptBank = &prompts;
    setup.chatDB = files.db;
    setup.contactsFile = files.vcf;
    setup.region = "US";
    setup.fileChooser = &chooser;
    auto model = std::make_unique<AppModel>(std::move(setup));
    model->start();
    bench::runUntil([&] { return model->phase().is(ModelPhase::Kind::ready); });
    // Indexing must be over before the heartbeat starts, or its load would count against the
    // export.
    bench::runUntil([&] { return !model->isIndexingContent(); });

    BulkExportDriver& driver = model->bulk();
    BulkExportSheet sheet(driver, {});
    sheet.show();
    PaintCounter counter;

    bench::Heartbeat heartbeat;
    heartbeat.start();

    model->beginExportAll();
    // The cast is unchecked: it relies on the sheet already showing the format choice when
    // beginExportAll returns.
    static_cast<PickFormatView*>(sheet.screen())->choose(ExportFormat::txt);
    bench::runUntil([&] { return driver.phase() && driver.phase()->confirmation(); });
    // Ends the counting time and later decides which phase the worst beat fell in.
    const double counted = heartbeat.now();
    sheet.accept();
    QPointer<ProgressSheet> watched;
    bench::runUntil([&] {
        auto* progress = qobject_cast<ProgressSheet*>(sheet.screen());
        // Looked at on each turn of the wait, as the progress screen only appears after accept.
        // The filters go in once per screen; the QPointer turns null if that screen is destroyed,
        // so a new one is still noticed.
        if (progress != nullptr && progress != watched) {
            watched = progress;
            for (QWidget* child : progress->findChildren<QWidget*>())
                child->installEventFilter(&counter);
        }
        return driver.phase() && driver.phase()->summaryValue();
    });
    const double written = heartbeat.now();
    heartbeat.stop();
    const auto& summary = *driver.phase()->summaryValue();
    // At 16.7 ms a frame, a writing time of 3,340 ms makes 200 frames; counting time is left out.
    const double frames = (written - counted) / 16.7;
    std::printf("counted in %.2f s, written in %.2f s: %lld files, %lld skipped, %zu failures\n", counted / 1000.0,
                (written - counted) / 1000.0, static_cast<long long>(summary.written),
                static_cast<long long>(summary.skipped), summary.failures.size());
    std::printf("heartbeat worst lateness: %lld ms (target under 50 ms), %.2f s in, while %s; %d beats over 50 ms late\n",
                static_cast<long long>(heartbeat.worst()), heartbeat.worstAt() / 1000.0,
                heartbeat.worstAt() <= counted ? "counting" : "writing", heartbeat.overBudget());
    std::printf("progress bar paints: %d over %.0f frames (target at most one a frame)\n", counter.paints, frames);
    driver.dismiss();
    // The order matters: the model goes first so that it queues nothing more, then the pools
    // finish their jobs, and only then is the folder they may write to removed.
    model.reset();
    pools.waitForJobs();
    std::filesystem::remove_all(saves);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::inChild([] { bench::millionMessageSample("bench-model-1m"); });
    // The child cannot hand its result back, so the paths are built again here and must use the
    // same stem.
    const bench::SampleFiles files{std::filesystem::absolute("bench-model-1m.db"),
                                   std::filesystem::absolute("bench-model-1m.vcf")};
    // The application object is made after the fork, inside the child, because threads do not
    // carry over into a forked process.
    bench::inChild([&] {
        // The last 0 keeps a platform already set in the environment, so the run can also be
        // watched on a real screen.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QApplication application(argc, argv);
        Motion::setInstant(true);
        exportAll(files);
    });
    return 0;
}
