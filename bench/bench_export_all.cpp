// Export All as plain text over the 1,000,000-message sample, against reading every
// conversation once through the conversation reader (events included, one after another).
//
// - readEveryConversation: the reference.
// - count: the count before the confirmation (every conversation read, fingerprinted and
//   its flagged items counted with every flag category on, conversations side by side).
//   Target: within 1.5× of the reference.
// - run/txt: the run after "Export Anyway", through the driver on the application's pools: each
//   conversation read again, rendered as text and written into a new folder. Target: within
//   2.5× of the reference.
// - run/pdf: the same run writing PDF files. Target: under 90 s on two cores, within 10× of
//   run/txt.
//
// The sample (seed 1) and its contacts are generated once and kept as bench-sample-1m.db
// and bench-sample-1m.vcf in the working folder.

#include "BenchSupport.h"

#include "app/documents/BulkExportDriver.h"
#include "app/documents/PDFRenderer.h"
#include "app/platform/FileChooser.h"
#include "app/platform/Pools.h"
#include "ostrelkit/redaction/FingerprintKey.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

using namespace ostrel;

namespace {

const ConversationLoader::Result& loaded()
{
    static const ConversationLoader::Result result = [] {
        const bench::SampleFiles files = bench::millionMessageSample("bench-sample-1m");
        ConversationLoader::Source source;
        source.database = files.db;
        source.contactsFile = files.vcf;
        return ConversationLoader::load(GroupStitch::fuzzy, source);
    }();
    return result;
}

BulkExportDriver::Inputs inputs()
{
    const ConversationLoader::Result& l = loaded();
    BulkExportDriver::Inputs in;
    in.db = l.db;
    in.conversations = l.conversations;
    in.labels = l.resolvedLabels;
    in.ownerNames = l.people.ownerNames();
    in.settings.showSystemEvents = true;
    in.settings.enabledDetectors = SecretCategorySet::all();
    const std::array<uint8_t, 32> zero{};
    in.saved.secret = RedactionSecret{[zero] { return *FingerprintKey::fromBytes(zero); }};
    return in;
}

void readEveryConversation(benchmark::State& state)
{
    const ConversationLoader::Result& l = loaded();
    size_t records = 0;
    for (auto _ : state) {
        records = 0;
        for (const Conversation& conversation : l.conversations)
            records += ConversationReader{*l.db, l.resolvedLabels}.read(conversation, true).records.size();
    }
    state.counters["conversations"] = static_cast<double>(l.conversations.size());
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(readEveryConversation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void count(benchmark::State& state)
{
    const BulkExportDriver::Inputs in = inputs();
    int64_t flagged = 0;
    for (auto _ : state) {
        const BulkExportDriver::Snapshot snapshot = BulkExportDriver::read(in, *in.db);
        flagged = 0;
        for (const BulkExportDriver::Thread& thread : snapshot.threads)
            flagged += thread.flagged;
    }
    state.counters["flagged"] = static_cast<double>(flagged);
}
BENCHMARK(count)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

class FolderAnswer final : public FileChooser {
public:
    std::filesystem::path next;
    std::optional<std::filesystem::path> chooseSaveFile(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> chooseNewFolder(const NewFolder&) override { return next; }
};

void run(benchmark::State& state, ExportFormat format)
{
    const BulkExportDriver::Inputs in = inputs();
    Pools pools;
    FolderAnswer chooser;
    BulkExportDriver driver(pools, &chooser);
    driver.setInputs([&in] { return std::optional(in); });
    driver.setPDFWriter(PDFRenderer::render);
    const std::filesystem::path root = std::filesystem::absolute("bench-export-all");
    std::filesystem::remove_all(root);
    int64_t written = 0;
    int iteration = 0;
    double cpu = 0;
    for (auto _ : state) {
        chooser.next = root / std::to_string(iteration++);
        driver.begin();
        driver.chooseDestination(format);
        pools.settle();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::processSeconds();
        driver.proceed();
        pools.settle();
        cpu += bench::processSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        written = driver.phase() && driver.phase()->summaryValue() ? driver.phase()->summaryValue()->written : -1;
        driver.dismiss();
    }
    std::filesystem::remove_all(root);
    state.counters["files"] = static_cast<double>(written);
    // Processor time of every thread, a run's mean: less moved by other work on the machine.
    state.counters["cpu_s"] = cpu / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK_CAPTURE(run, txt, ExportFormat::txt)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(run, pdf, ExportFormat::pdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
