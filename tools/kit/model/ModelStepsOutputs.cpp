// The model subcommand's steps over the outputs (copy, download, export and the warning's
// go-ahead) and the state they show: notices, the warning's texts, the clipboard, what was
// said and the last file saved.

#include "app/model/AppModel.h"
#include "app/model/ExportWarningDialog.h"
#include "app/platform/MemoryClipboard.h"
#include "tools/kit/Command.h"
#include "tools/kit/model/ModelSteps.h"

namespace ostrel::kit {
namespace {

// Gives the short text for an output that waits, shared by the pending and the queued one. No
// output gives a JSON null. A file export adds its format's raw value after "export ".
Json pendingText(const std::optional<PendingExport>& output)
{
    if (!output)
        return Json();
    switch (output->kind) {
    case PendingExport::Kind::copy: return "copy";
    case PendingExport::Kind::download: return "download";
    case PendingExport::Kind::exportFile: return "export " + std::string(rawValue(output->format));
    }
    // Reached only when the kind matches none of the cases above. As the switch has no default
    // label, a compiler can point out a kind added later.
    return Json();
}

// Collects everything in a local object and stores it under the one key "outputs". This keeps its
// `redactionNotice` apart from the key of the same name that `addPromptState` writes at the top
// level.
void addOutputState(const ModelContext& context, Json& out)
{
    const AppModel& model = context.model;
    Json outputs{{"exportNotice", optionalText(model.exportNotice())},
                 {"exportBlocker", optionalText(model.exportBlocker())},
                 {"pendingExport", pendingText(model.pendingExport())},
                 {"queued", model.queuedExport() ? pendingText(model.queuedExport()->verb) : Json()},
                 {"didCopy", model.didCopy()},
                 {"copiedByKeyboard", model.copiedByKeyboard()},
                 {"isPreparingFile", model.isPreparingFile()}};
    // Unlike the keys above, this one is left out when there is no notice, so a reader has to test
    // for the key.
    if (model.redactionNotice())
        outputs["redactionNotice"] = *model.redactionNotice();
    // The warning's texts depend on a pending output, so the whole object is absent without one.
    // The count is taken once and passed on, so the number, the title and the button agree.
    if (model.pendingExport()) {
        const int count = ExportWarningDialog::count(model);
        outputs["warning"] = Json{{"count", count},
                                  {"title", ExportWarningDialog::titleText(count)},
                                  {"message", ExportWarningDialog::message},
                                  {"goAhead", ExportWarningDialog::goAheadTitle(model.pendingExport(), count)},
                                  {"redactAll", ExportWarningDialog::offersRedactAll(model)}};
    }
    // Stays null when the context has no clipboard and when the clipboard gives no text. A text
    // that is present but empty still makes an object, with length 0.
    Json clipboard;
    if (context.clipboard != nullptr)
        if (const std::optional<std::string> text = context.clipboard->readText()) {
            Json markers = Json::object();
            for (const auto& [type, data] : context.clipboard->markers)
                markers[type] = data;
            // The length counts bytes, not characters. "ab\ncd" gives length 5 and first line
            // "ab"; without a line break `find` returns npos and `substr` takes the whole text.
            clipboard = Json{{"length", text->size()},
                             {"firstLine", text->substr(0, text->find('\n'))},
                             {"markers", markers}};
        }
    outputs["clipboard"] = clipboard;
    outputs["announcements"] = context.announcements;
    Json alerts = Json::array();
    for (const auto& [title, message] : context.alerts)
        alerts.push_back(Json{{"title", title}, {"message", message}});
    outputs["alerts"] = alerts;
    outputs["lastSaved"] = model.lastDownload()
                               ? Json{{"path", model.lastDownload()->url.string()},
                                      {"promptCopied", optionalText(model.lastDownload()->promptCopied)},
                                      {"targetName", model.lastDownload()->targetName}}
                               : Json();
    out["outputs"] = outputs;
}

// Checks the format before it calls `perform`, so an unknown name throws with no output started. A
// format added to the kit also needs its name in this message and in the step's argument text
// below.
void exportStep(ModelContext& context, std::span<const std::string> arguments)
{
    const std::optional<ExportFormat> format = exportFormat(arguments[0]);
    if (!format)
        throw UsageError("export takes txt, jsonl, pdf, csv, xlsx or docx");
    context.model.perform(PendingExport::exportFile(*format), false);
}

// Copy, download and export all enter through the model's `perform`. The go-ahead runs through
// `ExportWarningDialog` instead, the class that also supplies the warning shown by
// `addOutputState`.
const ModelStepRegistration outputsRegistration(
    {{"copy", {}, [](ModelContext& context, auto) { context.model.perform(PendingExport::copy(), false); }},
     {"download", {}, [](ModelContext& context, auto) { context.model.perform(PendingExport::download(), false); }},
     {"export", {"txt|jsonl|pdf|csv|xlsx|docx"}, exportStep},
     {"go-ahead", {}, [](ModelContext& context, auto) { ExportWarningDialog::goAhead(context.model); }}},
    addOutputState);

}  // namespace
}  // namespace ostrel::kit
