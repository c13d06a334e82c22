// The document writers end early when their thread's work is asked to stop, and make the
// whole file when it is not.

#include "ostrelkit/base/WorkStop.h"
#include "ostrelkit/documents/ConversationFile.h"
#include "support/TranscriptTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace ostrel;
using test::record;

namespace {

ConversationFile longConversation()
{
    ConversationFile file;
    for (int i = 0; i < 400; ++i)
        file.records.push_back(record("m" + std::to_string(i), 1'700'000'000.0 + i * 3600, i % 2 ? "Me" : "Ann",
                                      "message number " + std::to_string(i)));
    file.title = "Ann";
    return file;
}

TEST(ConversationFileStop, EveryDocumentWriterStopsWhenAskedAndWritesWholeOtherwise)
{
    const ConversationFile file = longConversation();
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone("UTC"));
    // The PDF writer is the application's; this one stands for it and checks as it goes.
    const ConversationFile::PDFWriter pdf = [](const DocumentExport& document) {
        for (size_t i = 0; i < document.sections.size(); ++i)
            WorkStop::check();
        return DocumentBytes::of("%PDF-1.4\n");
    };
    for (const ExportFormat format : {ExportFormat::csv, ExportFormat::xlsx, ExportFormat::docx, ExportFormat::pdf}) {
        SCOPED_TRACE(std::string(rawValue(format)));
        const DocumentBytes whole = file.render(format, *zone, pdf);
        EXPECT_TRUE(whole.ok() && !whole.bytes().empty()) << "without a stop the file is made";

        std::atomic<bool> stop{true};
        const WorkStop::Scope scope(stop);
        EXPECT_THROW(file.render(format, *zone, pdf), WorkStopped);
    }
}

}  // namespace
