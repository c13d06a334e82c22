// The writing run: one file per counted conversation into the chosen folder, on a worker,
// with its progress, pause and end handed to the main thread.

#include "app/documents/BulkExportDriver.h"

#include "ostrelkit/base/Text.h"
#include "ostrelkit/base/WorkStop.h"
#include "ostrelkit/documents/ConversationFile.h"
#include "ostrelkit/documents/ExportNaming.h"
#include "ostrelkit/documents/NewFile.h"

#include <QPointer>

#include <cstring>
#include <system_error>
#include <thread>

namespace ostrel {

struct BulkExportDriver::RunContext {
    Uuid flow;
    Task task;
    Pools* pools = nullptr;
    QPointer<BulkExportDriver> self;
    PDFWriter pdf;

    // Runs `apply` on the main thread while the driver exists.
    void onMain(std::function<void(BulkExportDriver&)> apply) const
    {
        pools->post(nullptr, [self = self, apply = std::move(apply)] {
            if (self)
                apply(*self);
        });
    }
};

void BulkExportDriver::write(Snapshot snapshot, const Confirm& confirm)
{
    snapshot_.reset();
    const auto total = static_cast<int64_t>(snapshot.threads.size());
    Written state = written_;
    // A resumed run shows the first conversation not yet handled from the start, so the
    // progress never steps back to 0.
    int64_t first = 0;
    while (first < total && state.done.count(snapshot.threads[static_cast<size_t>(first)].conv.id) != 0)
        ++first;
    setPhase(Phase::progress(first, total));
    const Task task;
    task_ = task;
    RunContext context{flowID_, task, &pools_, QPointer<BulkExportDriver>(this), pdf_};
    pools_.run(Pools::Priority::userInitiated, [context = std::move(context), snapshot = std::move(snapshot),
                                                confirm, state = std::move(state)]() mutable {
        if (!context.self)
            return;
        RunEnd end = run(context, snapshot, confirm, std::move(state));
        const Uuid flow = context.flow;
        context.onMain([flow, confirm, end = std::move(end)](BulkExportDriver& driver) mutable {
            if (end.summary)
                driver.finish(flow, std::move(*end.summary));
            else
                driver.paused(flow, confirm, std::move(end.state));
        });
    });
}

namespace {

BulkExportDriver::Summary summaryOf(const BulkExportDriver::Confirm& confirm,
                                    const BulkExportDriver::Written& state, bool stopped)
{
    return {confirm.folder, state.files, state.skipped, state.failures, stopped};
}

std::string errorSentence(int error)
{
    std::string text = std::strerror(error);
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

}  // namespace

BulkExportDriver::RunEnd BulkExportDriver::run(const RunContext& context, const Snapshot& snapshot,
                                               const Confirm& confirm, Written state)
{
    std::error_code error;
    std::filesystem::create_directories(confirm.folder, error);
    if (error || !std::filesystem::is_directory(confirm.folder)) {
        const std::string reason =
            error ? error.message() + "." : errorSentence(ENOTDIR);
        Written none;
        none.failures.push_back({confirm.folder.filename().string(), "Couldn\u2019t create the folder: " + reason});
        return {summaryOf(confirm, none, false), {}};
    }

    const Inputs& inputs = snapshot.inputs;
    const auto total = static_cast<int64_t>(snapshot.threads.size());
    for (size_t i = 0; i < snapshot.threads.size(); ++i) {
        const Thread& thread = snapshot.threads[i];
        const Conversation& conv = thread.conv;
        if (state.done.count(conv.id) != 0)
            continue;
        if (context.task.isCancelled())
            return {summaryOf(confirm, state, true), {}};
        const Uuid flow = context.flow;
        const auto done = static_cast<int64_t>(i);
        context.onMain([flow, done, total](BulkExportDriver& driver) { driver.progressed(flow, done, total); });
        std::this_thread::yield();

        const auto unreadable = [&] {
            state.done.insert(conv.id);
            state.failures.push_back({ConversationFile::pageTitle(conv), "Couldn\u2019t read this conversation."});
        };
        // A conversation that failed during the count is not read again.
        if (!thread.fingerprint) {
            unreadable();
            continue;
        }
        ConversationReader::Read read;
        try {
            read = ConversationReader{*inputs.db, inputs.labels}.read(conv, true);
        } catch (...) {
            unreadable();
            continue;
        }
        if (fingerprint(read) != *thread.fingerprint)
            return {std::nullopt, std::move(state)};

        state.done.insert(conv.id);
        const Export::Scope conversationScope = scope(inputs, conv);
        if (Export::unredactedPreparedRecords(read.records, conversationScope).empty()) {
            state.skipped += 1;
            continue;
        }
        const RedactionSet saved = inputs.saved.redactions(read.records);
        std::optional<DocumentBytes> data;
        try {
            data = fileData(confirm.format, conv, read, conversationScope, saved, context.pdf);
        } catch (const WorkStopped&) {
            // The application is on its way out (the user's Stop lets this file finish):
            // nothing of this conversation reached the folder.
            state.done.erase(conv.id);
            return {summaryOf(confirm, state, true), {}};
        }
        if (!data || (data->ok() && data->bytes().empty())) {
            state.skipped += 1;
            continue;
        }

        const std::vector<MessageRecord> inRange = Export::records(read.records, conversationScope);
        std::optional<std::pair<Date, Date>> dates;
        if (!inRange.empty())
            dates = std::pair{inRange.front().date, inRange.back().date};
        const ExportNaming naming{ConversationFile::pageTitle(conv), conv.isGroup,
                                  inputs.settings.anonymizeSpeakers, inputs.settings.enabledScrubbers};
        const std::string ext(rawValue(confirm.format));
        // A name is taken when this flow used it in any letter case, or when anything of
        // that name is in the folder; the move into place refuses a name taken meanwhile,
        // and then the next number is tried.
        const auto taken = [&](const std::string& candidate) {
            if (state.names.count(lowercased(candidate)) != 0)
                return true;
            std::error_code ignored;
            return std::filesystem::symlink_status(confirm.folder / candidate, ignored).type() !=
                   std::filesystem::file_type::not_found;
        };
        std::string name = naming.bulkFile(dates, ext, taken);
        // A writer's failure is a failure of this file, not a conversation with nothing
        // to save.
        if (!data->ok()) {
            state.names.insert(lowercased(name));
            state.failures.push_back({name, data->reason()});
            continue;
        }
        while (true) {
            state.names.insert(lowercased(name));
            const NewFile::Result result = NewFile::write(confirm.folder, name, data->bytes());
            if (result.outcome == NewFile::Outcome::nameTaken) {
                name = naming.bulkFile(dates, ext, taken);
                continue;
            }
            if (result.outcome == NewFile::Outcome::failed) {
                state.failures.push_back({name, errorSentence(result.error)});
            } else {
                state.files += 1;
                context.onMain([flow, name](BulkExportDriver& driver) {
                    if (driver.flowID_ == flow && driver.events_.fileWritten)
                        driver.events_.fileWritten(name);
                });
            }
            break;
        }
    }
    return {summaryOf(confirm, state, false), {}};
}

void BulkExportDriver::progressed(const Uuid& flow, int64_t done, int64_t total)
{
    if (flow != flowID_ || !phase_ || phase_->progressValue() == nullptr)
        return;
    setPhase(Phase::progress(done, total));
}

void BulkExportDriver::paused(const Uuid& flow, const Confirm& confirm, Written state)
{
    if (flow != flowID_ || !phase_ || phase_->progressValue() == nullptr)
        return;
    std::optional<Inputs> inputs = inputs_ ? inputs_() : std::nullopt;
    if (!inputs) {
        Summary summary = summaryOf(confirm, state, true);
        end();
        setPhase(Phase::summary(std::move(summary)));
        return;
    }
    written_ = std::move(state);
    recount(confirm, std::move(*inputs), true);
}

void BulkExportDriver::finish(const Uuid& flow, Summary summary)
{
    if (flow != flowID_ || !phase_ || phase_->progressValue() == nullptr)
        return;
    task_.reset();
    written_ = {};
    setPhase(Phase::summary(std::move(summary)));
}

}  // namespace ostrel
