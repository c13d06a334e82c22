// The writing run: one file per counted conversation into the chosen folder, on a worker,
// with its progress, pause and end handed to the main thread. The files of two conversations
// are made side by side, then written one after the other in the list's order.

#include "app/documents/BulkExportDriver.h"

#include "ostrelkit/base/ParallelTasks.h"
#include "ostrelkit/base/Text.h"
#include "ostrelkit/base/WorkStop.h"
#include "ostrelkit/documents/ConversationFile.h"
#include "ostrelkit/documents/ExportNaming.h"
#include "ostrelkit/documents/NewFile.h"

#include <QPointer>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>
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

namespace {

// What reading and rendering one conversation came to, before anything of the run's state
// changes: the part of its handling that may run beside another conversation's.
struct Prepared {
    enum class Outcome { unreadable, changed, nothing, file };
    Outcome outcome = Outcome::nothing;
    std::optional<DocumentBytes> data;  // for a file: its bytes, or the writer's failure
    std::optional<std::pair<Date, Date>> dates;
};

// The files of this many conversations are made at once, each on a thread of its own while the
// shared budget of background threads has one; they are still written one after another in the
// order of the list. A conversation this long is made alone instead: its writers split it over
// the threads themselves, which a helper held for a short conversation beside it would keep
// from them.
constexpr size_t conversationsAtOnce = 2;
constexpr int64_t madeAlone = 5000;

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

    // Reads the conversation again exactly as the count did and renders its file; touches
    // nothing but its own result, so that two may run at once.
    const auto prepare = [&](const Thread& thread) {
        Prepared prepared;
        const Conversation& conv = thread.conv;
        // A conversation that failed during the count is not read again.
        if (!thread.fingerprint) {
            prepared.outcome = Prepared::Outcome::unreadable;
            return prepared;
        }
        ConversationReader::Read read;
        try {
            read = ConversationReader{*inputs.db, inputs.labels}.read(conv, true);
        } catch (...) {
            prepared.outcome = Prepared::Outcome::unreadable;
            return prepared;
        }
        if (fingerprint(read) != *thread.fingerprint) {
            prepared.outcome = Prepared::Outcome::changed;
            return prepared;
        }
        const Export::Scope conversationScope = scope(inputs, conv);
        if (Export::unredactedPreparedRecords(read.records, conversationScope).empty())
            return prepared;
        const RedactionSet saved = inputs.saved.redactions(read.records);
        std::optional<DocumentBytes> data = fileData(confirm.format, conv, read, conversationScope, saved, context.pdf);
        if (!data || (data->ok() && data->bytes().empty()))
            return prepared;
        const std::vector<MessageRecord> inRange = Export::records(read.records, conversationScope);
        if (!inRange.empty())
            prepared.dates = std::pair{inRange.front().date, inRange.back().date};
        prepared.outcome = Prepared::Outcome::file;
        prepared.data = std::move(data);
        return prepared;
    };

    // Names and writes one prepared conversation into the folder; false when it changed since
    // the count, which pauses the run there.
    const auto handle = [&](const Thread& thread, Prepared& prepared) {
        const Conversation& conv = thread.conv;
        switch (prepared.outcome) {
        case Prepared::Outcome::unreadable:
            state.done.insert(conv.id);
            state.failures.push_back({ConversationFile::pageTitle(conv), "Couldn\u2019t read this conversation."});
            return true;
        case Prepared::Outcome::changed:
            return false;
        case Prepared::Outcome::nothing:
            state.done.insert(conv.id);
            state.skipped += 1;
            return true;
        case Prepared::Outcome::file:
            break;
        }
        state.done.insert(conv.id);
        const DocumentBytes& data = *prepared.data;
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
        std::string name = naming.bulkFile(prepared.dates, ext, taken);
        // A writer's failure is a failure of this file, not a conversation with nothing
        // to save.
        if (!data.ok()) {
            state.names.insert(lowercased(name));
            state.failures.push_back({name, data.reason()});
            return true;
        }
        while (true) {
            state.names.insert(lowercased(name));
            const NewFile::Result result = NewFile::write(confirm.folder, name, data.bytes());
            if (result.outcome == NewFile::Outcome::nameTaken) {
                name = naming.bulkFile(prepared.dates, ext, taken);
                continue;
            }
            if (result.outcome == NewFile::Outcome::failed) {
                state.failures.push_back({name, errorSentence(result.error)});
            } else {
                state.files += 1;
                context.onMain([flow = context.flow, name](BulkExportDriver& driver) {
                    if (driver.flowID_ == flow && driver.events_.fileWritten)
                        driver.events_.fileWritten(name);
                });
            }
            break;
        }
        return true;
    };

    for (size_t i = 0; i < snapshot.threads.size();) {
        if (state.done.count(snapshot.threads[i].conv.id) != 0) {
            ++i;
            continue;
        }
        if (context.task.isCancelled())
            return {summaryOf(confirm, state, true), {}};
        // This conversation and the next ones not yet handled, made at once.
        std::vector<size_t> batch;
        for (size_t j = i; j < snapshot.threads.size() && batch.size() < conversationsAtOnce; ++j) {
            if (state.done.count(snapshot.threads[j].conv.id) != 0)
                continue;
            if (!batch.empty() && snapshot.threads[j].conv.messageCount >= madeAlone)
                break;
            batch.push_back(j);
            if (snapshot.threads[j].conv.messageCount >= madeAlone)
                break;
        }
        std::vector<Prepared> prepared(batch.size());
        try {
            runTasks(batch.size(), static_cast<unsigned>(batch.size()),
                     [&](size_t k) { prepared[k] = prepare(snapshot.threads[batch[k]]); });
        } catch (const WorkStopped&) {
            // The application is on its way out (the user's Stop lets these files finish):
            // nothing of the conversations being made reached the folder.
            return {summaryOf(confirm, state, true), {}};
        }
        for (size_t k = 0; k < batch.size(); ++k) {
            if (k > 0 && context.task.isCancelled())
                return {summaryOf(confirm, state, true), {}};
            const auto done = static_cast<int64_t>(batch[k]);
            context.onMain([flow = context.flow, done, total](BulkExportDriver& driver) {
                driver.progressed(flow, done, total);
            });
            std::this_thread::yield();
            if (!handle(snapshot.threads[batch[k]], prepared[k]))
                return {std::nullopt, std::move(state)};
        }
        i = batch.back() + 1;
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
