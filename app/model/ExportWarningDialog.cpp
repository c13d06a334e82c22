/*
 * Supplies the warning's count and wording and carries out its two endings. The waiting output
 * lives in the model as the pending export; it picks the gate verb, which in turn decides what is
 * counted. Both endings clear it, and only the go-ahead then performs the output.
 */
#include "app/model/ExportWarningDialog.h"

#include "app/model/AppModel.h"
#include "ostrelkit/platform/PlatformTexts.h"

namespace ostrel::ExportWarningDialog {
namespace {

std::string formatWord(ExportFormat format)
{
    switch (format) {
    case ExportFormat::txt: return "Text";
    case ExportFormat::jsonl: return "JSONL";
    case ExportFormat::pdf: return "PDF";
    case ExportFormat::csv: return "CSV";
    case ExportFormat::xlsx: return "Excel";
    case ExportFormat::docx: return "Word";
    }
    return "Text";
}

}  // namespace

OutputGate::Verb gateVerb(const std::optional<PendingExport>& pending)
{
    return pending ? OutputGate::Verb::of(*pending) : OutputGate::Verb::copy();
}

int count(const AppModel& model)
{
    const OutputGate::Verb verb = gateVerb(model.pendingExport());
    const OutputGate gate = model.outputGate(verb);
    // The same sum OutputGate::decide warns with, so the two must change together. With 2
    // transcript flags and 1 prompt flag, a copy counts 3 and a file export 2.
    return gate.transcriptFlags + (verb.carriesPrompt() ? gate.promptFlags : 0);
}

std::string verb(const std::optional<PendingExport>& pending)
{
    if (!pending || pending->kind == PendingExport::Kind::copy)
        return "Copy";
    if (pending->kind == PendingExport::Kind::download)
        return "Download";
    return "Export " + formatWord(pending->format);
}

std::string titleText(int count)
{
    // Noun and verb both follow the count: "1 thing that looks", "3 things that look". Zero takes
    // the plural.
    const bool one = count == 1;
    return "We found " + std::to_string(count) + " " + (one ? "thing" : "things") + " that " +
           (one ? "looks" : "look") + " sensitive. " +
           std::string(platformText("Review before this leaves your Mac."));
}

std::string goAheadTitle(const std::optional<PendingExport>& pending, int count, const QLocale& locale)
{
    return verb(pending) + " anyway (" + locale.toString(count).toStdString() + " unredacted)";
}

bool offersRedactAll(const AppModel& model)
{
    return model.renderedResult() && !model.renderedResult()->highlightMarks().empty();
}

void goAhead(AppModel& model)
{
    // Held by value, because the model's pending export is cleared before the request is used.
    // With nothing pending, the call does nothing.
    const std::optional<PendingExport> pending = model.pendingExport();
    if (!pending)
        return;
    model.setPendingExport(std::nullopt);
    // The true marks the warning as acknowledged; without it the gate would warn about the same
    // items again.
    model.perform(*pending, true);
}

void cancel(AppModel& model)
{
    model.setPendingExport(std::nullopt);
}

}  // namespace ostrel::ExportWarningDialog
