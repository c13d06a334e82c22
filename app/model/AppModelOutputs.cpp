// Copy, download and export of the open conversation, through the output gate.

#include "app/documents/PDFRenderer.h"
#include "app/model/AppModel.h"
#include "app/model/AppModelBackground.h"
#include "app/platform/Alert.h"
#include "app/platform/Announcer.h"
#include "app/platform/Clipboard.h"
#include "app/platform/Sound.h"

#include "ostrelkit/documents/ExportFormatName.h"
#include "ostrelkit/fit/DetectionCache.h"

#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <unicode/timezone.h>

namespace ostrel {
namespace {

constexpr std::string_view couldNotSave = "Ostrel could not save the file";
constexpr std::string_view nothingToSave = "There is nothing to save in this date range.";
constexpr std::string_view switchedBeforeCopy = "Not copied. You switched conversations before it was ready.";
constexpr std::string_view switchedBeforeSave = "Not saved. You switched conversations before the file was ready.";
constexpr std::string_view clipboardMissed = "Not copied. The clipboard did not take the text.";

// Writes the whole file beside its place and moves it there in one step, so that a failed
// write leaves whatever was there before; the sentence of the failure, or nothing.
std::optional<std::string> writeAtomically(const std::filesystem::path& url, const std::string& bytes)
{
    QSaveFile file(QString::fromStdString(url.string()));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    // A short write counts as a failure too, so a cut-off file never reaches the commit.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        // The reason is read before cancelWriting, which puts an error of its own in place of the
        // one that stopped the write.
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        return reason;
    }
    // The destination changes only here; a failed commit leaves the earlier file as it was.
    if (!file.commit())
        return file.errorString().toStdString();
    return std::nullopt;
}

}  // namespace

ExportSettings AppModel::exportSettings() const
{
    // exportScope and bulkInputs both start from this, so a single export and Export All follow
    // the same choices.
    return ExportSettings{.trim = trim_,
                          .anonymizeSpeakers = anonymizeSpeakers_,
                          .showSystemEvents = showSystemEvents_,
                          .enabledScrubbers = enabledScrubbers_,
                          .enabledDetectors = enabledDetectors_};
}

ExportNaming AppModel::exportNaming() const
{
    return ExportNaming{.title = selectedTitle_,
                        .isGroup = selectedIsGroup_,
                        .anonymize = anonymizeSpeakers_,
                        .scrubbers = enabledScrubbers_};
}

FileChooser::Filter AppModel::contentType(ExportFormat format)
{
    // The format's raw value doubles as the file extension, here and in the name finishExport
    // suggests.
    const std::string pattern = "*." + std::string(rawValue(format));
    switch (format) {
    case ExportFormat::txt: return {"text/plain", pattern};
    case ExportFormat::pdf: return {"application/pdf", pattern};
    case ExportFormat::csv: return {"text/csv", pattern};
    case ExportFormat::xlsx: return {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", pattern};
    case ExportFormat::docx:
        return {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", pattern};
    case ExportFormat::jsonl: break;  // the desktop's MIME database has no type for JSON Lines
    }
    return {"", pattern};
}

std::string AppModel::savePanelTitle(const PendingExport& output)
{
    if (output.kind == PendingExport::Kind::exportFile)
        return "Export As " + std::string(menuName(output.format));
    return "Export";
}

std::filesystem::path AppModel::downloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString();
}

void AppModel::announce(const std::string& text)
{
    if (announcer_ != nullptr)
        announcer_->announce(text);
}

// Takes a copy, download or export through the gate and starts it only on a decision to proceed.
// With acknowledged true the request is the go-ahead to a warning already shown; the page queue
// and a restarted export pass false and are judged afresh.
void AppModel::perform(const PendingExport& output, bool acknowledged)
{
    // The row the user reached is the conversation asked for.
    openHeldSelection();
    // Commands given before it still wait for the page: it comes after them. (A newer
    // output takes the place of one the gate holds back, through the gate.)
    if (!acknowledged && pageCommands_.holdsCommand() && !pageCommands_.running()) {
        // The queued action comes back through perform while the queue is running, so it passes
        // the check above instead of queueing itself again. Whether a key asked for it is noted
        // now, as the event at hand will be another one by then.
        queuePageCommand([this, output] { perform(output, false); }, heldKeyboard_.value_or(isKeyPress_()));
        return;
    }
    // The same verb gathers the facts and judges them, so the prompt is scanned only for an output
    // that carries it.
    const OutputGate::Decision decision = outputGate(OutputGate::Verb::of(output)).decide(OutputGate::Verb::of(output),
                                                                                          acknowledged);
    switch (decision.kind) {
    case OutputGate::Decision::Kind::proceed:
        if (!acknowledged)
            setExportBlocker(std::nullopt);
        switch (output.kind) {
        case PendingExport::Kind::copy: copyPayload(); break;
        case PendingExport::Kind::download: download(); break;
        case PendingExport::Kind::exportFile: saveExport(output.format); break;
        }
        return;
    case OutputGate::Decision::Kind::notReady:
        // The action stays empty because runPageCommands hands an entry with an output back to
        // perform once outputPending is false. If the user has gone to another conversation by
        // then, saySwitchedBefore tells them instead.
        pageCommands_.addOutput({selectedID_, heldKeyboard_.value_or(isKeyPress_()), {}, output});
        setExportBlocker(std::nullopt);
        return;
    case OutputGate::Decision::Kind::warn:
        setExportBlocker(std::nullopt);
        // Nothing is copied or saved yet: the output is kept here until a second call comes with
        // acknowledged true.
        setPendingExport(output);
        return;
    case OutputGate::Decision::Kind::blocked:
        // A request made while another file is being prepared is dropped without a message.
        if (decision.block.kind == OutputGate::Block::Kind::preparingFile) {
            if (!acknowledged)
                setExportBlocker(std::nullopt);
            return;
        }
        // The go-ahead closed the warning before asking: were the block silent, the user
        // would be left with nothing, so it is shown and spoken as for any request.
        setExportBlocker(decision.block.reason);
        announce(decision.block.reason);
        return;
    }
}

void AppModel::saySwitchedBefore(const PendingExport& output)
{
    showExportNotice(std::string(output.kind == PendingExport::Kind::copy ? switchedBeforeCopy : switchedBeforeSave));
}

bool AppModel::writeClipboard(const std::string& text)
{
    if (clipboard_ == nullptr)
        return false;
    // The write itself reports nothing, so success is judged by reading the text back and
    // comparing it. A missing clipboard counts as a miss.
    clipboard_->writeText(text);
    return clipboard_->readText() == text;
}

bool AppModel::copyPayload()
{
    if (!writeClipboard(payloadText_)) {
        showExportNotice(std::string(clipboardMissed));
        return false;
    }
    flashCopied();
    if (sound_ != nullptr)
        sound_->playDrip();
    return true;
}

void AppModel::flashCopied()
{
    // A command that waited for the page runs under some later event, so the origin saved with it
    // wins over the current one.
    setCopiedByKeyboard(heldKeyboard_ ? *heldKeyboard_ : isKeyPress_());
    setDidCopy(true);
    announce("Copied. Paste it into " + target_.name + ".");
    // The earlier timer is cancelled first. Otherwise a second copy made halfway through the wait
    // would lose its mark after half the time.
    copiedFlash_.cancel();
    copiedFlash_ = scheduler_.schedule(copiedFlashWait, [self = QPointer<AppModel>(this)] {
        if (self)
            self->setDidCopy(false);
    });
}

void AppModel::showExportNotice(const std::string& text)
{
    setExportNotice(text);
    announce(text);
    // Each notice gets its full time: the timer of the one before would clear this one early.
    exportNoticeTimer_.cancel();
    exportNoticeTimer_ = scheduler_.schedule(exportNoticeWait, [self = QPointer<AppModel>(this)] {
        if (self)
            self->setExportNotice(std::nullopt);
    });
}

void AppModel::showSaveFailure(const std::string& reason)
{
    if (alert_ != nullptr)
        alert_->show(std::string(couldNotSave), reason);
}

// Writes off the main thread and calls saved only after the file is in place; a failure ends in
// the alert instead. The callback runs inside inBackground's apply step, which is skipped once the
// model is gone, so the callers' callbacks use self without testing it again.
void AppModel::saveFile(std::filesystem::path url, std::string bytes, std::function<void()> saved)
{
    inBackground(
        Pools::Priority::userInitiated,
        [url, bytes = std::move(bytes)] { return writeAtomically(url, bytes); },
        [this, saved = std::move(saved)](Outcome<std::optional<std::string>> outcome) {
            // Two layers of optional: an empty outer one means the work threw, while a filled
            // inner one holds writeAtomically's sentence of failure. Success is a present outer
            // value with an empty inner one.
            if (outcome.error || !outcome.value) {
                showSaveFailure("The file could not be written.");
                return;
            }
            if (*outcome.value) {
                showSaveFailure(**outcome.value);
                return;
            }
            saved();
        });
}

void AppModel::download()
{
    // Transcript and prompt are taken before the panel opens, so the saved file holds the page as
    // it was when asked for, even if the page changes while the panel is up.
    std::string transcript = renderedTranscript_;
    const std::optional<std::string> prompt = renderedPromptBody();
    if (fileChooser_ == nullptr)
        return;
    // The desktop's panel answers later; the model may be gone by then.
    fileChooser_->askSaveLocation(
        {exportNaming().savedFile(activeBounds(), "txt"), downloadsFolder(), contentType(ExportFormat::txt),
         savePanelTitle(PendingExport::download())},
        [self = QPointer<AppModel>(this), transcript = std::move(transcript),
         prompt](std::optional<std::filesystem::path> url) mutable {
            // A panel closed without a choice ends the download with no notice.
            if (!self || !url)
                return;
            self->saveFile(*url, std::move(transcript), [self, url = *url, prompt, targetName = self->target_.name] {
                std::optional<std::string> copied;
                // The prompt goes to the clipboard only after the file is written, so a failed
                // save leaves the clipboard alone. If the clipboard misses it, copied stays empty
                // and the result still records the saved file.
                if (prompt) {
                    if (self->writeClipboard(*prompt))
                        copied = prompt;
                    else
                        self->showExportNotice(std::string(clipboardMissed));
                }
                self->setLastDownload(DownloadResult{url, copied, targetName});
                self->announce("Saved " + url.filename().string());
            });
        });
}

Export::Scope AppModel::exportScope() const
{
    std::optional<Export::DateRange> range;
    if (const std::optional<DateRange> bounds = activeBounds())
        range = Export::DateRange{bounds->lower, bounds->upper};
    return exportSettings().scope(range, selectedKnownNames_);
}

// Packs all the render needs into a function that does not touch the model, so it can run on a
// background lane. Settings and names are fixed at this call; only the records are fetched when it
// runs.
std::function<DocumentBytes()> AppModel::fileRenderer(ExportFormat format) const
{
    // The records stay the detection cache's shared list until the render copies them on
    // its own thread: a copy here would hold the main thread for the whole conversation.
    auto source = std::make_shared<const ConversationFile>(ConversationFile{
        .records = {},
        .number = selectedNumber_,
        .title = exportNaming().shownTitle(),
        .scope = exportScope(),
        .redactions = redactions_,
        .group = selectedGroup_,
        .systemEvents = selectedSystemEvents_,
        .skipped = selectedSkipped_,
        .noteToSelf = selectedNoteToSelf_});
    return [source, format, detections = detections_] {
        // The shared source is const, so each run fills in the records on a copy of its own.
        ConversationFile file = *source;
        file.records = detections->records();
        // ICU hands over a new object that the caller must delete, hence the owning pointer.
        const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
        return file.render(format, *zone, &PDFRenderer::render);
    };
}

void AppModel::saveExport(ExportFormat format)
{
    // The conversation and render generation are noted before the work starts, so finishExport can
    // tell whether either has changed meanwhile.
    const std::optional<std::string> id = selectedID_;
    const int generation = renderGeneration_;
    std::function<DocumentBytes()> renderer = fileRenderer(format);
    setIsPreparingFile(true);
    inBackground(Pools::Priority::userInitiated, std::move(renderer),
                 [this, format, id, generation](Outcome<DocumentBytes> outcome) {
                     // A render that threw becomes a failed DocumentBytes, so finishExport handles
                     // it like a writer that reports its own failure.
                     DocumentBytes data = outcome.value ? std::move(*outcome.value)
                                                        : DocumentBytes::failure("The file could not be made.");
                     finishExport(format, std::move(data), id, generation);
                 });
}

void AppModel::finishExport(ExportFormat format, DocumentBytes data, const std::optional<std::string>& id,
                            int generation)
{
    // Cleared before anything else, because the gate reads this flag: the restart below would
    // otherwise be blocked by the very export that has just ended.
    setIsPreparingFile(false);
    // Tested before the generation: a switch that also moved the generation would otherwise
    // restart the export for a conversation the user never asked to save.
    if (id != selectedID_) {
        showExportNotice(std::string(switchedBeforeSave));
        return;
    }
    // The page was rendered anew while the file was being made. Started at generation 7 and
    // finished at 8, the bytes are dropped and the export is asked for again, through the gate,
    // where it may wait or be refused.
    if (renderGeneration_ != generation) {
        perform(PendingExport::exportFile(format), false);
        return;
    }
    // A writer that failed says why; only a scope that holds nothing is "nothing to save".
    if (!data.ok()) {
        showSaveFailure(data.reason());
        return;
    }
    if (data.bytes().empty()) {
        showSaveFailure(std::string(nothingToSave));
        return;
    }
    if (fileChooser_ == nullptr)
        return;
    fileChooser_->askSaveLocation(
        {exportNaming().savedFile(activeBounds(), rawValue(format)), downloadsFolder(), contentType(format),
         savePanelTitle(PendingExport::exportFile(format))},
        [self = QPointer<AppModel>(this), bytes = std::move(data).bytes()](std::optional<std::filesystem::path> url) mutable {
            if (!self || !url)
                return;
            self->saveFile(*url, std::move(bytes), [self, url = *url, targetName = self->target_.name] {
                // An export carries no prompt, so the result records nothing as copied.
                self->setLastDownload(DownloadResult{url, std::nullopt, targetName});
                self->announce("Saved " + url.filename().string());
                if (self->sound_ != nullptr)
                    self->sound_->playDrip();
            });
        });
}

}  // namespace ostrel
