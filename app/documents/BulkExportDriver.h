#pragma once

// The Export All controller: takes a format and a new folder, counts every conversation
// and what would leave unredacted, asks for confirmation, then writes one file per
// conversation on a worker, pausing when a conversation changed since it was counted.
// Lives on the main thread; its workers hand results back only through the main thread,
// and a result of an earlier flow is dropped.

#ifndef Q_MOC_RUN
#include "app/platform/FileChooser.h"
#include "app/platform/Pools.h"

#include "ostrelkit/base/Date.h"
#include "ostrelkit/base/Uuid.h"
#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/documents/DocumentBytes.h"
#include "ostrelkit/documents/DocumentExport.h"
#include "ostrelkit/documents/ExportFormat.h"
#include "ostrelkit/documents/ExportSettings.h"
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/redaction/RedactionStore.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/transcript/TranscriptNames.h"
#endif

#include <QObject>

#ifndef Q_MOC_RUN
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>
#endif

namespace ostrel {

class BulkExportDriver final : public QObject {
    Q_OBJECT

public:
    // The confirmation's facts.
    struct Confirm {
        ExportFormat format = ExportFormat::txt;
        std::filesystem::path folder;  // the folder to create
        int64_t secretCount = 0;       // flagged items that leave unredacted, all conversations
        int64_t conversationCount = 0;
        int64_t groupCount = 0;
        bool inICloud = false;  // always false on Linux

        bool operator==(const Confirm&) const = default;
    };

    struct Summary {
        struct Failure {
            std::string name;    // a file, conversation or folder name
            std::string reason;  // a sentence for the user
            bool operator==(const Failure&) const = default;
        };

        std::filesystem::path folder;
        int64_t written = 0;
        int64_t skipped = 0;
        std::vector<Failure> failures;
        bool stopped = false;

        bool operator==(const Summary&) const = default;
    };

    // What the sheet shows.
    struct Phase {
        struct PickFormat {
            bool operator==(const PickFormat&) const = default;
        };
        struct Progress {
            int64_t done = 0;
            int64_t total = 0;
            bool operator==(const Progress&) const = default;
        };

        std::variant<PickFormat, Confirm, Progress, Summary> value;

        static Phase pickFormat() { return {PickFormat{}}; }
        static Phase confirm(Confirm confirm) { return {std::move(confirm)}; }
        static Phase progress(int64_t done, int64_t total) { return {Progress{done, total}}; }
        static Phase summary(Summary summary) { return {std::move(summary)}; }

        bool isPickFormat() const { return std::holds_alternative<PickFormat>(value); }
        const Confirm* confirmation() const { return std::get_if<Confirm>(&value); }
        const Progress* progressValue() const { return std::get_if<Progress>(&value); }
        const Summary* summaryValue() const { return std::get_if<Summary>(&value); }

        bool operator==(const Phase&) const = default;
    };

    // The model's state that Export All reads, asked for afresh whenever it is needed.
    struct Inputs {
        std::shared_ptr<ChatDatabase> db;
        std::vector<Conversation> conversations;  // the list, in its order
        std::map<int64_t, std::string> labels;    // handle row id → label
        Transcript::KnownNames ownerNames;
        ExportSettings settings;
        std::optional<Export::DateRange> dateRange;  // the custom range only
        RedactionStore::Snapshot saved;

        // Whether a render with these inputs writes what one with `other` writes, the
        // conversations themselves aside (the fingerprints catch those).
        bool writesSame(const Inputs& other) const;
    };

    // One counted conversation.
    struct Thread {
        Conversation conv;
        std::optional<uint64_t> fingerprint;  // none: the read failed
        int64_t flagged = 0;
    };

    struct Snapshot {
        Inputs inputs;
        std::vector<Thread> threads;  // in the order of inputs.conversations
    };

    // The run's progress, kept across a pause.
    struct Written {
        std::set<std::string> done;   // conversation ids handled
        std::set<std::string> names;  // lower-cased file names used
        int64_t files = 0;
        int64_t skipped = 0;
        std::vector<Summary::Failure> failures;
    };

    // A background step's handle: cancelling it makes the step end at its next check.
    class Task {
    public:
        void cancel() const { cancelled_->store(true); }
        bool isCancelled() const { return cancelled_->load(); }
        const std::atomic<bool>& flag() const { return *cancelled_; }

    private:
        std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    };

    using InputsProvider = std::function<std::optional<Inputs>()>;
    // The PDF writer, run on a worker; none: PDF files fail with a sentence.
    using PDFWriter = std::function<DocumentBytes(const DocumentExport&)>;

    // `chooser` may be null: every folder panel is then cancelled. `today` gives the date of
    // the proposed folder name (none: the system clock).
    BulkExportDriver(Pools& pools, FileChooser* chooser, std::function<Date()> today = {},
                     QObject* parent = nullptr);
    ~BulkExportDriver() override;

    const std::optional<Phase>& phase() const { return phase_; }
    bool isRechecking() const { return isRechecking_; }
    const Uuid& flowID() const { return flowID_; }
    const std::optional<Task>& task() const { return task_; }
    const std::optional<Snapshot>& snapshot() const { return snapshot_; }
    const Written& written() const { return written_; }

    void setInputs(InputsProvider provider) { inputs_ = std::move(provider); }
    void setPDFWriter(PDFWriter writer) { pdf_ = std::move(writer); }

    // ---- The sheet's operations
    void begin();
    void chooseDestination(ExportFormat format);
    void proceed();
    void dismiss();
    // The progress screen's stop control: the run ends before the next conversation.
    void stop();

    // ---- Static, any thread
    // Reads and counts every conversation; conversations not reached before `cancelled`
    // turned true are left out.
    static Snapshot read(const Inputs& inputs, ChatDatabase& db, const std::atomic<bool>* cancelled = nullptr);
    static uint64_t fingerprint(const ConversationReader::Read& read);
    static int64_t flaggedCount(const Conversation& conv, const std::vector<MessageRecord>& records,
                                const std::vector<Transcript::SystemEvent>& events, const Export::Scope& scope,
                                const RedactionSet& redactions);
    // Whether the place is synced to iCloud: never on Linux.
    static bool isInICloud(const std::filesystem::path& url);
    // "yyyy-MM-dd" of `date` in the local zone, Western digits whatever the locale.
    static std::string folderDateStamp(Date date);
    // The scope a conversation is counted and written with.
    static Export::Scope scope(const Inputs& inputs, const Conversation& conv);
    // The file of one conversation; none when there is nothing to write. A writer's
    // failure comes back as a failed DocumentBytes.
    static std::optional<DocumentBytes> fileData(ExportFormat format, const Conversation& conv,
                                                 const ConversationReader::Read& read, const Export::Scope& scope,
                                                 const RedactionSet& redactions, const PDFWriter& pdf);

    // What the run reports on the main thread; public for the command-line driver's log.
    struct Events {
        std::function<void(const std::string& name)> fileWritten;
    };
    void setEvents(Events events) { events_ = std::move(events); }

Q_SIGNALS:
    void phaseChanged();
    void isRecheckingChanged();

private:
    // The outcome of a run: a summary, or a pause at a changed conversation.
    struct RunEnd {
        std::optional<Summary> summary;
        Written state;
    };

    void setPhase(std::optional<Phase> phase);
    void setRechecking(bool value);
    void count(ExportFormat format, const std::filesystem::path& folder);
    void present(const Uuid& flow, const Confirm& confirm, Snapshot snapshot);
    void recount(const Confirm& confirm, Inputs inputs, bool show);
    void recounted(const Uuid& flow, const Confirm& confirm, Snapshot snapshot, bool show);
    void end();
    void write(Snapshot snapshot, const Confirm& confirm);
    void progressed(const Uuid& flow, int64_t done, int64_t total);
    void paused(const Uuid& flow, const Confirm& confirm, Written state);
    void finish(const Uuid& flow, Summary summary);
    // Reads in the background and hands the snapshot to `apply` on the main thread unless
    // the step was cancelled.
    void inBackground(Inputs inputs, std::function<void(Snapshot)> apply);

    // The run itself, on a worker.
    struct RunContext;
    static RunEnd run(const RunContext& context, const Snapshot& snapshot, const Confirm& confirm, Written state);

    Pools& pools_;
    FileChooser* chooser_;
    std::function<Date()> today_;
    InputsProvider inputs_;
    PDFWriter pdf_;
    Events events_;

    std::optional<Phase> phase_;
    bool isRechecking_ = false;
    Uuid flowID_ = Uuid::random();
    std::optional<Task> task_;
    std::optional<Snapshot> snapshot_;
    Written written_;
};

}  // namespace ostrel
