// The PDF writer over the largest conversation of a 1,000,000-message sample (about 164,000
// records), each measure in a child process of its own, the writer on a pool thread as the
// application runs it:
//
// - export: what `ostrel-kit export` of that conversation does, as plain text and as PDF: the
//   conversation list loaded, the conversation read, its file made and written. Target: the PDF
//   under 10 s on two cores, within 4x the plain text; the PDF export's peak resident memory
//   under 600 MB.
// - render: the document's pages laid out, drawn and written to bytes, for the whole history
//   and for its newer half (the later half of the records). Target: the whole within 2.6x the
//   half, a cost that follows the length.
//
// Uses the same cached bench-sample-1m.db and .vcf as bench_export and bench_documents.

#include "BenchSupport.h"

#include "app/documents/PDFRenderer.h"
#include "ostrelkit/documents/ConversationFile.h"
#include "ostrelkit/documents/DocumentExport.h"
#include "ostrelkit/documents/ExportNaming.h"
#include "ostrelkit/documents/NewFile.h"
#include "ostrelkit/transcript/Export.h"

#include <QGuiApplication>
#include <QThreadPool>

#include <unicode/timezone.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>

using namespace ostrel;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

Export::Scope scopeOf(const bench::LoadedConversation& loaded)
{
    Export::Scope scope;
    scope.showSystemEvents = true;
    scope.knownNames = Export::knownNames(loaded.conversation, loaded.labels, {});
    return scope;
}

// `work` on a thread of Qt's pool, as the application's exports run.
template <typename Work>
auto onPool(Work&& work)
{
    std::promise<decltype(work())> result;
    QThreadPool::globalInstance()->start([&] { result.set_value(work()); });
    return result.get_future().get();
}

// The export as the kit makes it: loaded, read, rendered and written into a fresh folder.
void exportFile(ExportFormat format, int argc, char** argv)
{
    bench::inChild([&] {
        const auto start = Clock::now();
        const double cpuStart = bench::processSeconds();
        std::optional<QGuiApplication> application;
        if (format == ExportFormat::pdf)
            application.emplace(argc, argv);
        const bench::LoadedConversation loaded =
            bench::largestConversation(bench::millionMessageSample("bench-sample-1m"));
        const ExportNaming naming{ConversationFile::pageTitle(loaded.conversation), loaded.conversation.isGroup, false,
                                  {}};
        const std::optional<DocumentBytes> file = onPool([&] {
            return ConversationFile::bytes(format, loaded.conversation, loaded.read, scopeOf(loaded), RedactionSet(),
                                           naming.shownTitle(), PDFRenderer::render);
        });
        if (!file || !file->ok()) {
            std::printf("export: failed: %s\n", file ? file->reason().c_str() : "nothing to write");
            std::exit(1);
        }
        const std::filesystem::path folder = std::filesystem::absolute("bench-pdf-export");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        NewFile::write(folder, naming.savedFile(std::nullopt, std::string(rawValue(format))), file->bytes());
        const double seconds = since(start);
        const double cpu = bench::processSeconds() - cpuStart;
        std::filesystem::remove_all(folder);
        std::printf("export %s: %.1f MiB in %.2f s (%.2f s processor time); peak memory%s\n",
                    std::string(rawValue(format)).c_str(), static_cast<double>(file->bytes().size()) / (1024.0 * 1024.0),
                    seconds, cpu, bench::peakMemory().c_str());
    });
}

// The pages of the whole history, or of its newer half, rendered.
void render(bool newerHalf, int argc, char** argv)
{
    bench::inChild([&] {
        const QGuiApplication application(argc, argv);
        const bench::LoadedConversation loaded =
            bench::largestConversation(bench::millionMessageSample("bench-sample-1m"));
        const Export::Scope scope = scopeOf(loaded);
        std::vector<MessageRecord> records = Export::preparedRedactedRecords(
            loaded.read.records, scope, RedactionSet(), Export::groupRenderInfo(loaded.conversation));
        if (newerHalf)
            records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(records.size() / 2));
        const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
        const DocumentExport document =
            DocumentExport::build(records, RedactionSet(), loaded.conversation.displayName, *zone);
        const auto start = Clock::now();
        const double cpuStart = bench::processSeconds();
        const DocumentBytes pdf = onPool([&] { return PDFRenderer::render(document); });
        const double seconds = since(start);
        const double cpu = bench::processSeconds() - cpuStart;
        if (!pdf.ok()) {
            std::printf("render: failed: %s\n", pdf.reason().c_str());
            std::exit(1);
        }
        std::printf("render %s: %lld messages, %.1f MiB in %.2f s (%.2f s processor time); peak memory%s\n",
                    newerHalf ? "newer half" : "whole history",
                    static_cast<long long>(document.titleBlock.messageCount),
                    static_cast<double>(pdf.bytes().size()) / (1024.0 * 1024.0), seconds, cpu,
                    bench::peakMemory().c_str());
    });
}

}  // namespace

int main(int argc, char** argv)
{
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("America/New_York"));
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The sample is made (once) before the children, so that its generation is not measured.
    bench::millionMessageSample("bench-sample-1m");
    exportFile(ExportFormat::txt, argc, argv);
    exportFile(ExportFormat::pdf, argc, argv);
    render(false, argc, argv);
    render(true, argc, argv);
    return 0;
}
