// The PDF writer over the largest conversation of a 1,000,000-message sample: the records
// (about 164,000) read once and prepared as the export prepares them (no redactions, no
// removals), the document built from them, then in a child process of its own, on one
// pool thread as the application runs it:
//
// - time: the document's pages laid out, drawn and written to bytes. Target: under 30 s.
// - memory: the child's peak resident memory, records and document included. Target:
//   under 1 GB.
//
// Uses the same cached bench-sample-1m.db and .vcf as bench_export and bench_documents.

#include "BenchSupport.h"

#include "app/documents/PDFRenderer.h"
#include "ostrelkit/documents/DocumentExport.h"
#include "ostrelkit/transcript/Export.h"

#include <QGuiApplication>
#include <QThreadPool>

#include <unicode/timezone.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

using namespace ostrel;

namespace {

DocumentExport largestDocument()
{
    const bench::LoadedConversation loaded = bench::largestConversation(bench::millionMessageSample("bench-sample-1m"));
    Export::Scope scope;
    scope.showSystemEvents = true;
    scope.knownNames = Export::knownNames(loaded.conversation, loaded.labels, {});
    const std::vector<MessageRecord> records = Export::preparedRedactedRecords(
        loaded.read.records, scope, RedactionSet(), Export::groupRenderInfo(loaded.conversation));
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    return DocumentExport::build(records, RedactionSet(), loaded.conversation.displayName, *zone);
}

}  // namespace

int main(int argc, char** argv)
{
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("America/New_York"));
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The sample is made (once) before the child, so that its generation is not measured.
    bench::millionMessageSample("bench-sample-1m");
    bench::inChild([&] {
        const QGuiApplication application(argc, argv);
        const DocumentExport document = largestDocument();
        std::promise<DocumentBytes> result;
        const auto start = std::chrono::steady_clock::now();
        QThreadPool::globalInstance()->start([&] { result.set_value(PDFRenderer::render(document)); });
        const DocumentBytes pdf = result.get_future().get();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        if (!pdf.ok()) {
            std::printf("pdf: failed: %s\n", pdf.reason().c_str());
            std::exit(1);
        }
        std::printf("pdf: %lld messages, %.1f MiB in %.2f s (target < 30 s); peak memory%s (target < 1 GB)\n",
                    static_cast<long long>(document.titleBlock.messageCount),
                    static_cast<double>(pdf.bytes().size()) / (1024.0 * 1024.0), seconds.count(),
                    bench::peakMemory().c_str());
    });
    return 0;
}
