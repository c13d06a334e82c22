#pragma once

// The renderer of one conversation's transcript. Given message records (or a conversation
// it first reads from the Messages database) and a scope, it keeps the records of the
// scope's dates, finds flagged items when asked, adds the automatic removals to the
// caller's redactions, scrubs identifying labels, and writes the text transcript and the
// JSON Lines transcript for the formats asked. Ranges of detections and redactions always
// refer to the unredacted bodies; the writers splice them in while writing.
//
// The static operations are pure functions and may run on any thread at once. An Export
// object (the database-owning entry) is used by one thread at a time.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/detection/DetectedSecret.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/QuoteReactions.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/scrubbing/ScrubberCategorySet.h"
#include "ostrelkit/detection/SecretCategorySet.h"
#include "ostrelkit/extraction/SkippedMessage.h"
#include "ostrelkit/transcript/TranscriptGroupRenderInfo.h"
#include "ostrelkit/transcript/TranscriptNames.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"
#include "ostrelkit/transcript/TranscriptSystemEvent.h"
#include "ostrelkit/transcript/TranscriptTrimOptions.h"
#include "ostrelkit/platform/Environment.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace ostrel {

class ExportCache;
class IdentityScrub;

class Export final {
public:
    enum class Format { txt, jsonl };
    using Formats = std::set<Format>;

    // A closed range of dates: both bounds belong to it.
    struct DateRange {
        Date lower;
        Date upper;
        constexpr bool contains(Date date) const { return lower <= date && date <= upper; }
        bool operator==(const DateRange&) const = default;
    };

    struct Scope {
        std::optional<DateRange> dateRange;  // none: the whole history
        Transcript::TrimOptions trim;
        bool anonymizeSpeakers = false;
        bool showSystemEvents = false;
        ScrubberCategorySet enabledScrubbers;
        SecretCategorySet enabledDetectors;
        Transcript::KnownNames knownNames;    // speaker label → the full names known for that person

        // The whole history, nothing trimmed or anonymized, no events, no removals, every
        // flag category.
        static const Scope& all();

        bool operator==(const Scope&) const = default;
    };

    struct Rendered {
        std::optional<std::string> txt;                  // only when asked
        std::optional<std::string> jsonl;                // only when asked
        std::optional<Transcript::RenderResult> result;  // with txt, when a record is in range
        std::vector<DetectedSecret> detected;            // ranges of the unredacted bodies
        std::vector<MessageRecord> unredactedRecords;    // in range, labels scrubbed, bodies as read
        int64_t messageCount = 0;
        std::vector<SkippedMessage> skipped;             // in range

        const std::vector<MessageRecord>& records() const { return unredactedRecords; }
    };

    // What a record render is given.
    struct RecordRender {
        std::span<const MessageRecord> records;           // date order
        std::string number;                               // the identifier a one-to-one header names
        Formats formats;
        Scope scope;
        const RedactionSet* redactions = nullptr;         // the manual redactions; none: no redactions
        bool detect = false;
        std::optional<Transcript::GroupRenderInfo> group;
        std::span<const Transcript::SystemEvent> systemEvents;
        std::span<const SkippedMessage> skipped;
        bool noteToSelf = false;
        ExportCache* cache = nullptr;                     // none: every body is scanned
        unsigned threads = 0;                             // 0: one per processor
    };

    // Renders many scopes of one fixed record list, keeping what does not depend on the
    // date range (ExportScopeRenderer.h).
    class ScopeRenderer;

    // ---- The database-owning entry (Export.cpp): reads a conversation, then renders it.

    // Borrows the database: closing or destroying the object leaves it open. Without
    // `contacts`, names come from the contacts file that `environment` names.
    explicit Export(ChatDatabase& database,
                    std::optional<std::map<std::string, std::string>> contacts = std::nullopt,
                    const Environment& environment = Environment::process());
    // Opens the file read-only and checks its schema; owns the connection. Throws the open
    // error, or UnsupportedSchemaError with every problem found.
    explicit Export(const std::filesystem::path& chatDB,
                    std::optional<std::map<std::string, std::string>> contacts = std::nullopt,
                    const Environment& environment = Environment::process());
    ~Export();
    Export(const Export&) = delete;
    Export& operator=(const Export&) = delete;

    ChatDatabase& database() { return database_; }
    // Releases the connection when the object owns it; may be called more than once.
    void close();

    // Reads the conversation (and, for a group that shows events, its events), then renders
    // it. Throws the database's errors; contacts that cannot be read only leave the labels
    // without names.
    Rendered render(const Conversation& conversation, const Formats& formats, const Scope& scope,
                    const RedactionSet& redactions, bool detect, bool resolveContacts, ExportCache* cache = nullptr);

    // Handle row id → display label, resolved once per value of `resolveContacts`.
    const std::map<int64_t, std::string>& resolvedLabels(bool resolveContacts);

    // ---- The pipeline (ExportPipeline.cpp): records in scope, their redactions, the formats.

    // Renders a record list for the request's scope and formats.
    static Rendered render(const RecordRender& request);

    // The records inside the scope's dates, order kept.
    static std::vector<MessageRecord> unredactedRecords(std::span<const MessageRecord> records, const Scope& scope);
    // The same records without copying them when they lie side by side in `records` (a list
    // in date order always): a slice of it; else a copy kept in `kept`.
    static std::span<const MessageRecord> unredactedRecordsView(std::span<const MessageRecord> records,
                                                                const Scope& scope, std::vector<MessageRecord>& kept);
    static std::vector<MessageRecord> records(std::span<const MessageRecord> records, const Scope& scope);
    // The manual redactions with the scope's automatic removals over `records` folded in.
    static RedactionSet effectiveRedactions(const RedactionSet& manual, std::span<const MessageRecord> records,
                                            const Scope& scope, ExportCache* cache = nullptr, unsigned threads = 0);
    // The manual set, every removal added, then the quoted-reaction carry.
    static RedactionSet folded(const RedactionSet& manual, const RedactionSet& scrubbed,
                               std::span<const MessageRecord> records);
    // The same with the quote links of `records` made beforehand.
    static RedactionSet folded(const RedactionSet& manual, const RedactionSet& scrubbed,
                               std::span<const MessageRecord> records, const QuoteReactions::Links& links);
    // The automatic removals of the records, through the cache when one is given.
    static RedactionSet removals(std::span<const MessageRecord> records, ScrubberCategorySet categories,
                                 ExportCache* cache = nullptr, unsigned threads = 0);

    // ---- Names and group headers (ExportNames.cpp): what a transcript knows of its people.

    // The known names of a conversation added to `adding`: for a one-to-one conversation
    // its display name and the labels of its handles under "Them"; for a group, each
    // member's resolved label under the member's name.
    static Transcript::KnownNames knownNames(const Conversation& conversation,
                                             const std::map<int64_t, std::string>& labels,
                                             Transcript::KnownNames adding);
    // What a group transcript's header says about the group; nothing for one-to-one.
    static std::optional<Transcript::GroupRenderInfo> groupRenderInfo(const Conversation& conversation);

    // ---- Prepared records (ExportPrepared.cpp): records as the document formats write them.

    // The records in range as the transcript shows them: labels scrubbed, placeholders and
    // reactions trimmed as asked, speakers anonymized when asked and, with redactions, each
    // body spliced and every wholly hidden message left out.
    static std::vector<MessageRecord> prepare(std::span<const MessageRecord> records, const Scope& scope,
                                              const RedactionSet* redactions,
                                              const std::optional<Transcript::GroupRenderInfo>& group);
    static std::vector<MessageRecord> preparedRecords(std::span<const MessageRecord> records, const Scope& scope);
    static std::vector<MessageRecord> unredactedPreparedRecords(std::span<const MessageRecord> records,
                                                                const Scope& scope);
    static std::vector<MessageRecord> unredactedPreparedRecords(std::span<const MessageRecord> records,
                                                                const Scope& scope,
                                                                const std::optional<Transcript::GroupRenderInfo>& group);
    static std::vector<MessageRecord> unredactedPreparedRecords(std::span<const MessageRecord> records,
                                                                const Conversation& conversation,
                                                                const std::map<int64_t, std::string>& labels,
                                                                const Scope& scope);
    static std::vector<MessageRecord> preparedRedactedRecords(std::span<const MessageRecord> records,
                                                              const Scope& scope, const RedactionSet& redactions);
    static std::vector<MessageRecord> preparedRedactedRecords(std::span<const MessageRecord> records,
                                                              const Scope& scope, const RedactionSet& redactions,
                                                              const std::optional<Transcript::GroupRenderInfo>& group);
    static std::vector<MessageRecord> preparedRedactedRecords(std::span<const MessageRecord> records,
                                                              const Conversation& conversation,
                                                              const std::map<int64_t, std::string>& labels,
                                                              const Scope& scope, const RedactionSet& redactions);

private:
    // ---- Shared steps (ExportPipeline.cpp): what the pipeline and the scope renderer both do.

    // The events a scope shows: none when it hides them, else those in its date range.
    static std::vector<Transcript::SystemEvent> eventsInScope(std::span<const Transcript::SystemEvent> events,
                                                              const Scope& scope);
    // Writes the text transcript of `written` into `rendered`, with the header identifier,
    // group and events passed through the identity scrub; a long one in parts on `threads`
    // (0: one per processor).
    static void writeText(Rendered& rendered, std::span<const MessageRecord> written, const Scope& scope,
                          const IdentityScrub& identity, const std::string& number,
                          const std::optional<Transcript::GroupRenderInfo>& group,
                          std::span<const Transcript::SystemEvent> events, const RedactionSet& effective,
                          const Transcript::KnownNames& knownNames, const icu::TimeZone& zone, bool noteToSelf,
                          unsigned threads);

    std::unique_ptr<ChatDatabase> owned_;
    ChatDatabase& database_;
    bool ownsDatabase_ = false;
    std::map<bool, std::map<int64_t, std::string>> cachedLabels_;
    std::optional<std::map<std::string, std::string>> contacts_;
    const Environment& environment_;
};

}  // namespace ostrel
