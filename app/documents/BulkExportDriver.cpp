/*
 * Carries one export from choosing a format to a confirmed count, and back out again, with a phase
 * as the state the sheet shows. begin opens a flow, the folder panel's answer leads to count, and
 * a worker's snapshot comes back through present as the confirmation. proceed then writes that
 * snapshot if the model's inputs still match it, or has everything read again by way of recount
 * and recounted. Two guards keep late answers out: the task's shared cancel flag, and the flow ID,
 * which changes at both begin and end and is compared with the one each callback captured.
 */
#include "app/documents/BulkExportDriver.h"

#include "app/documents/PDFRenderer.h"

#include <QPointer>
#include <QStandardPaths>

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cstdio>

namespace ostrel {

BulkExportDriver::BulkExportDriver(Pools& pools, FileChooser* chooser, std::function<Date()> today,
                                   QObject* parent)
    : QObject(parent), pools_(pools), chooser_(chooser), today_(std::move(today)), pdf_(PDFRenderer::render)
{
    if (!today_)
        today_ = [] {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            return Date{std::chrono::duration<double>(now).count()};
        };
}

BulkExportDriver::~BulkExportDriver()
{
    // The worker is not waited for. It holds its own copy of the flag, so its read can end early.
    if (task_)
        task_->cancel();
}

void BulkExportDriver::setPhase(std::optional<Phase> phase)
{
    // An equal phase is not announced, so setting the confirmation already on show emits no
    // signal.
    if (phase_ == phase)
        return;
    phase_ = std::move(phase);
    Q_EMIT phaseChanged();
}

void BulkExportDriver::setRechecking(bool value)
{
    if (isRechecking_ == value)
        return;
    isRechecking_ = value;
    Q_EMIT isRecheckingChanged();
}

bool BulkExportDriver::Inputs::writesSame(const Inputs& other) const
{
    return labels == other.labels && ownerNames == other.ownerNames && settings == other.settings &&
           dateRange == other.dateRange && saved.anchors == other.saved.anchors && saved.legacy == other.saved.legacy;
}

bool BulkExportDriver::isInICloud(const std::filesystem::path&)
{
    return false;
}

std::string BulkExportDriver::folderDateStamp(Date date)
{
    // The local calendar day, written with ASCII digits so the name is the same in every
    // locale.
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the time zone object passed to it.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createDefault(), icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return "1970-01-01";
    // ICU counts in milliseconds: 1.5 seconds goes in as 1500.
    calendar->setTime(date.unixSeconds * 1000.0, status);
    const int year = calendar->get(UCAL_EXTENDED_YEAR, status);
    // ICU numbers months from 0, so March is read as 2 and printed as 03.
    const int month = calendar->get(UCAL_MONTH, status) + 1;
    const int day = calendar->get(UCAL_DATE, status);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

void BulkExportDriver::begin()
{
    if (phase_)
        return;
    // A panel left open by an earlier flow still carries the old ID, so its answer no longer
    // matches.
    flowID_ = Uuid::random();
    setPhase(Phase::pickFormat());
}

void BulkExportDriver::chooseDestination(ExportFormat format)
{
    if (!phase_ || !phase_->isPickFormat())
        return;
    FileChooser::NewFolder request;
    request.title = "Export All Conversations";
    request.nameLabel = "Folder Name:";
    request.proposedName = "Ostrel Export " + folderDateStamp(today_());
    request.prompt = "Export";
    request.message = "Name a new folder. Ostrel writes one file per conversation inside it.";
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && std::filesystem::is_directory(downloads.toStdString()))
        request.startIn = std::filesystem::path(downloads.toStdString());
    if (chooser_ == nullptr) {
        setPhase(std::nullopt);
        return;
    }
    // The desktop's panel answers later: meanwhile the sheet may have been closed or the
    // driver gone, and an answer for another flow is no answer.
    chooser_->askNewFolder(request, [self = QPointer<BulkExportDriver>(this), flow = flowID_,
                                     format](std::optional<std::filesystem::path> folder) {
        if (!self || self->flowID_ != flow || !self->phase_ || !self->phase_->isPickFormat())
            return;
        // A cancelled panel closes the whole sheet rather than returning to the choice of format.
        if (!folder || folder->empty()) {
            self->setPhase(std::nullopt);
            return;
        }
        self->count(format, *folder);
    });
}

void BulkExportDriver::inBackground(Inputs inputs, std::function<void(Snapshot)> apply)
{
    // Copies of a Task share one flag, so cancelling through task_ reaches the copy the worker
    // holds.
    const Task task;
    task_ = task;
    // The worker uses the pools through this pointer and not through the driver, which may be
    // destroyed while the read is under way.
    Pools* pools = &pools_;
    QPointer<BulkExportDriver> self(this);
    pools->run(Pools::Priority::userInitiated,
               [pools, self, task, inputs = std::move(inputs), apply = std::move(apply)]() mutable {
                   auto snapshot = std::make_shared<Snapshot>(read(inputs, *inputs.db, &task.flag()));
                   if (task.isCancelled())
                       return;
                   pools->post(nullptr, [self, task, snapshot, apply = std::move(apply)]() mutable {
                       // Checked again here because the step may be cancelled, or the driver
                       // destroyed, between the post and its delivery.
                       if (self && !task.isCancelled())
                           apply(std::move(*snapshot));
                   });
               });
}

void BulkExportDriver::count(ExportFormat format, const std::filesystem::path& folder)
{
    if (!phase_ || !phase_->isPickFormat()) {
        setPhase(std::nullopt);
        return;
    }
    std::optional<Inputs> inputs = inputs_ ? inputs_() : std::nullopt;
    if (!inputs || !inputs->db) {
        setPhase(std::nullopt);
        return;
    }
    written_ = {};
    const Uuid flow = flowID_;
    // The parent is asked about because the chosen folder itself is still to be created.
    const bool iCloud = isInICloud(folder.parent_path());
    // The bare `this` relies on inBackground, which calls back only while its QPointer still finds
    // the driver.
    inBackground(std::move(*inputs), [this, flow, format, folder, iCloud](Snapshot snapshot) {
        Confirm confirm;
        confirm.format = format;
        confirm.folder = folder;
        confirm.inICloud = iCloud;
        // Three threads with 2, 0 and 1 flagged items, one of them a group, give 3 secrets, 3
        // conversations and 1 group. A thread whose read failed still counts as a conversation.
        for (const Thread& thread : snapshot.threads) {
            confirm.secretCount += thread.flagged;
            confirm.conversationCount += 1;
            confirm.groupCount += thread.conv.isGroup ? 1 : 0;
        }
        present(flow, confirm, std::move(snapshot));
    });
}

void BulkExportDriver::present(const Uuid& flow, const Confirm& confirm, Snapshot snapshot)
{
    if (flow != flowID_ || !phase_ || !phase_->isPickFormat())
        return;
    task_.reset();
    snapshot_ = std::move(snapshot);
    setPhase(Phase::confirm(confirm));
}

void BulkExportDriver::proceed()
{
    // A second press during a recheck must not start another read or write.
    if (isRechecking_)
        return;
    const Confirm* shown = phase_ ? phase_->confirmation() : nullptr;
    std::optional<Inputs> inputs = inputs_ ? inputs_() : std::nullopt;
    if (shown == nullptr || !snapshot_ || !inputs) {
        dismiss();
        return;
    }
    // Copied because `shown` points into phase_, which the next setPhase replaces.
    const Confirm confirm = *shown;
    if (inputs->writesSame(snapshot_->inputs)) {
        Snapshot snapshot = std::move(*snapshot_);
        write(std::move(snapshot), confirm);
        return;
    }
    recount(confirm, std::move(*inputs), false);
}

void BulkExportDriver::recount(const Confirm& confirm, Inputs inputs, bool show)
{
    if (!inputs.db) {
        dismiss();
        return;
    }
    // Set before the phase, so that whoever handles phaseChanged already finds the recheck under
    // way.
    setRechecking(true);
    setPhase(Phase::confirm(confirm));
    const Uuid flow = flowID_;
    inBackground(std::move(inputs), [this, flow, confirm, show](Snapshot snapshot) {
        recounted(flow, confirm, std::move(snapshot), show);
    });
}

void BulkExportDriver::recounted(const Uuid& flow, const Confirm& confirm, Snapshot snapshot, bool show)
{
    if (flow != flowID_ || !phase_ || phase_->confirmation() == nullptr)
        return;
    std::optional<Inputs> inputs = inputs_ ? inputs_() : std::nullopt;
    if (!inputs) {
        dismiss();
        return;
    }
    // The inputs changed again during the read, so it is repeated until a snapshot matches the
    // current ones. The same `confirm` is passed along, which keeps the later comparison against
    // the figures the user saw.
    if (!inputs->writesSame(snapshot.inputs)) {
        recount(confirm, std::move(*inputs), show);
        return;
    }
    setRechecking(false);
    task_.reset();
    Confirm fresh = confirm;
    fresh.secretCount = 0;
    fresh.conversationCount = 0;
    fresh.groupCount = 0;
    for (const Thread& thread : snapshot.threads) {
        fresh.secretCount += thread.flagged;
        fresh.conversationCount += 1;
        fresh.groupCount += thread.conv.isGroup ? 1 : 0;
    }
    // With `show` false, an unchanged count goes straight to writing: 3 secrets in 10
    // conversations confirmed and found again need no second question, while 4 secrets bring the
    // confirmation back. With `show` true the user is asked in either case.
    if (fresh == confirm && !show) {
        write(std::move(snapshot), fresh);
        return;
    }
    snapshot_ = std::move(snapshot);
    setPhase(Phase::confirm(fresh));
}

void BulkExportDriver::dismiss()
{
    const Confirm* shown = phase_ ? phase_->confirmation() : nullptr;
    // Conversations already handled at a confirmation mean a paused run, so closing it reports
    // what was done instead of just disappearing.
    if (shown != nullptr && !written_.done.empty()) {
        Summary summary;
        summary.folder = shown->folder;
        summary.written = written_.files;
        summary.skipped = written_.skipped;
        summary.failures = written_.failures;
        summary.stopped = true;
        // Comes after the summary is filled, since it clears written_.
        end();
        setPhase(Phase::summary(std::move(summary)));
        return;
    }
    end();
    setPhase(std::nullopt);
}

void BulkExportDriver::stop()
{
    // Only raises the flag; unlike end, it keeps the flow ID, the snapshot and the progress so
    // far.
    if (task_)
        task_->cancel();
}

// Clears everything belonging to the flow except the phase, which the caller sets next. The new ID
// also shuts out an open folder panel, which has no task to cancel.
void BulkExportDriver::end()
{
    if (task_)
        task_->cancel();
    task_.reset();
    snapshot_.reset();
    written_ = {};
    setRechecking(false);
    flowID_ = Uuid::random();
}

}  // namespace ostrel
