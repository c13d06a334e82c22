#pragma once

// The extractor: a conversation's message rows turned into records, skipped rows and event lines.

#include "ostrelkit/archives/AttachmentInfo.h"
#include "ostrelkit/archives/AttributedBody.h"
#include "ostrelkit/extraction/Extraction.h"
#include "ostrelkit/platform/Log.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/messagesdb/MessageRow.h"
#include "ostrelkit/extraction/RawReaction.h"
#include "ostrelkit/extraction/ReadSplit.h"
#include "ostrelkit/extraction/Reactions.h"
#include "ostrelkit/extraction/SkippedMessage.h"
#include "ostrelkit/transcript/TranscriptSystemEvent.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace ostrel {

class SqliteConnection;
struct Conversation;
struct SchemaSnapshot;

// What the reader needs to know about one conversation to turn its rows into records:
// who "the other person" is, the labels of a group's senders, a group's roster, and
// whether these are the owner's notes to self. Immutable; shared freely between threads.
// Also the home of the steps of an extraction, grouped below by step, each group with
// the source file it lives in: the extraction itself, the note-to-self echoes, the group
// events, the row queries, the body rendering and its white-space rules, the reactions.
struct Extractor {
    using Bytes = std::vector<uint8_t>;
    using Attachments = std::unordered_map<int64_t, std::vector<AttachmentInfo>>;

    std::set<int64_t> targetHandles;          // non-empty: a one-to-one conversation
    std::map<int64_t, std::string> handleLabels;
    std::set<int64_t> rosterHandles;          // a group's members and the owner's handles
    bool isNoteToSelf = false;

    // What one extraction carries from row to row.
    struct ExtractionState {
        std::vector<MessageRecord> records;
        std::vector<bool> incoming;           // parallel to records: not from the owner
        std::vector<SkippedMessage> skipped;
        std::unordered_map<std::string, size_t> indexByGUID;
        std::vector<RawReaction> rawReactions;
        std::map<std::string, std::map<std::string, std::string>> pollOptions;
    };

    // One ordinary row built: a record with the payload the poll step reads, or a skip.
    struct BuiltRecord {
        MessageRecord record;
        std::optional<Bytes> payload;
    };
    using Built = std::variant<BuiltRecord, SkippedMessage>;

    // The raw body of a row: its text, the attributes of each object mark, and at most
    // one of the body flags.
    struct BodyReading {
        std::string text;
        std::vector<AttributedBody::Attributes> objects;
        MessageRecord::Flags flags;
    };

    // The text a record shows, before the extractor's own notes.
    struct Rendering {
        std::string text;
        bool hadAttachment = false;
        MessageRecord::Flags flags;
    };

    // ---- The extractor and its speaker rule (Extractor.cpp): who is who in one conversation.

    // The extractor of one conversation of the list. `globalLabels` is every handle's
    // resolved label; a group's participant labels and the owner's "Me" go on top.
    static Extractor forConversation(const Conversation& conversation,
                                     const std::map<int64_t, std::string>& globalLabels);

    // The speaker rule: "Me" for the owner (and for every row of notes to self), "Them"
    // for the other person of a one-to-one conversation, else the sender's label in a
    // group, or "Unknown sender".
    std::string label(bool isFromMe, int64_t handleID) const;

    // ---- Extraction (ExtractorExtraction.cpp): rows to records, inside one ChatDatabase::read.

    // The records and skipped rows of the given chats. Database errors are thrown
    // unchanged; a stop requested on `stop` is noticed before the rows are read and every
    // few hundred rows, and ends the extraction with ExtractionCancelled. A large
    // conversation is read in parts as `split` says, on companions of `db` (each part in
    // a read transaction of its own, all started before any part reads), with the same
    // result as one read.
    Extraction extract(SqliteConnection& db, const std::set<int64_t>& chatIDs, std::stop_token stop = {}) const;
    Extraction extract(SqliteConnection& db, const std::set<int64_t>& chatIDs, std::stop_token stop,
                       const ReadSplit& split) const;
    std::vector<MessageRecord> extractChat(SqliteConnection& db, int64_t chatID) const;
    std::vector<MessageRecord> extractConversation(SqliteConnection& db, const std::set<int64_t>& chatIDs) const;

    // Sorts one distinct row into message, reaction or dropped system row.
    void classify(const MessageRow& row, int64_t sequence, const Attachments& attachments,
                  ExtractionState& state) const;
    Built buildRecord(const MessageRow& row, const std::vector<AttachmentInfo>& attachments) const;

    // ---- Notes to self (ExtractorNoteToSelf.cpp): the received copies of sent notes go.

    // Removes the received copies of the owner's notes to self.
    static void applyNoteToSelf(ExtractionState& state);
    // Received copy position to the position of the sent message it repeats.
    static std::map<size_t, size_t> echoes(const std::vector<MessageRecord>& records,
                                           const std::vector<bool>& incoming);


    // ---- Group events (ExtractorSystemEvents.cpp): the event lines of a group transcript.

    // The item types of group events and other system rows (ExtractorExtraction.cpp).
    static const std::set<int64_t>& systemItemTypes();

    // The dated event lines of the chats (members added, removed or gone, the group
    // renamed, its photo or background changed), in the order of the row query. A file
    // without the event columns yields none, with one log line. Database errors are thrown.
    std::vector<Transcript::SystemEvent> extractSystemEvents(SqliteConnection& db,
                                                             const std::set<int64_t>& chatIDs) const;
    // The event statement for `chatCount` chats, taking the chat ids as positional arguments.
    static std::string systemEventsQuery(size_t chatCount);
    // Who an event names: "Me" for the owner; a current member by their label; anyone else
    // (a former member) by the display form of their label when that is a number or an
    // address, else by its first word. Nothing for handle 0 or an unlabelled handle.
    std::optional<std::string> systemEventLabel(bool isFromMe, int64_t handleID) const;
    // The sentences. A missing actor or affected person is left out where the sentence
    // can do without them; nothing when it cannot.
    static std::optional<std::string> addRemoveLine(const std::optional<std::string>& actor,
                                                    const std::optional<std::string>& affected, bool added);
    static std::string renameLine(const std::optional<std::string>& actor, const std::optional<std::string>& title);
    static std::optional<std::string> groupChangeLine(const std::optional<std::string>& actor, int64_t action);

    // ---- Row queries (ExtractorRows.cpp, Extractor.cpp): the SQL pieces and the attachments.

    // The stored date as nanoseconds for ordering; undated values between the two bands
    // sort as 0, NULL stays NULL.
    static const std::string& sortableDate();
    // The stored-date rule as an SQL condition on the column expression `column`.
    static std::string knownDate(std::string_view column);
    // The attachments of the messages of the chats, by message row id, each message's in
    // join-row order. A message in several of the chats has its attachments once. With
    // `messages`, only those of the messages whose row id lies between the two, both
    // included.
    static Attachments loadAttachments(SqliteConnection& db, const std::vector<int64_t>& chatIDs,
                                       const SchemaSnapshot& schema,
                                       std::optional<std::pair<int64_t, int64_t>> messages = std::nullopt);
    // The attachment statement; with `messageRange` it takes the two ends of the message
    // row ids as positional arguments after the chat ids.
    static std::string attachmentQuery(const SchemaSnapshot& schema, size_t chatCount, bool messageRange = false);

    // ---- Body rendering (ExtractorBody.cpp): a row's body to the text a record shows.
    // Pure functions, nothing thrown.

    // The unsent part numbers of a row's message summary info.
    static std::set<int64_t> unsentParts(const std::optional<Bytes>& summaryInfo);
    static BodyReading readBody(const std::optional<Bytes>& attributedBody, std::optional<std::string> fallbackText,
                                const std::set<int64_t>& unsentParts);
    static Rendering renderText(const std::optional<Bytes>& attributedBody, std::optional<std::string> fallbackText,
                                const std::optional<std::string>& balloonBundleID,
                                const std::vector<AttachmentInfo>& attachments, const std::optional<Bytes>& payload,
                                const std::set<int64_t>& unsentParts);
    // renderText of a message row. Its text column, the fallback, is made valid UTF-8 only
    // when the reading of the body falls back to it.
    static Rendering renderRow(const MessageRow& row, const std::vector<AttachmentInfo>& attachments);
    // ---- White space (ExtractorWhitespace.cpp): the line-break and space rules of bodies.

    // Whether the text holds an object replacement character (U+FFFC).
    static bool hasObjectMark(std::string_view text);
    // CR LF, CR, NEL, LS and PS become line feeds; other control characters but tab and
    // line feed become spaces.
    static std::string normalizeLineBreaks(std::string_view text);
    // False guarantees that normalizeLineBreaks gives the text back unchanged.
    static bool needsLineBreakNormalization(std::string_view text);
    // Every run of spaces and tabs (whole characters) becomes one space.
    static std::string collapseSpaceRuns(std::string_view text);
    // True guarantees that normalizeWhitespace gives the text back unchanged.
    static bool isNormalized(std::string_view text);
    // Each line collapsed and trimmed, the whole trimmed; interior blank lines kept.
    static std::string normalizeWhitespace(std::string_view text);
    // Python's white space (str.isspace), the set the cleaning trims and the placeholder
    // strip tests: the space separators and tab, U+000A to U+000D, the information
    // separators U+001C to U+001F, NEL, LS and PS.
    static bool pythonWhitespace(char32_t scalar);
    // A voice message's transcription on one line: line breaks become spaces, runs of
    // spaces collapse, the ends are trimmed.
    static std::string cleanTranscription(std::string_view text);

    // ---- Reactions (ExtractorReactions.cpp): reaction rows routed, netted and attached.

    // Turns one reaction row into a raw reaction, or a skipped row for an unknown kind.
    void routeReaction(const MessageRow& row, const Reactions::Kind& kind, int64_t sequence,
                       ExtractionState& state) const;
    // Nets the raw reactions and hangs them on their records, in the fixed order.
    static void attachReactions(ExtractionState& state);
    // Hangs reactions netted from the state's raw reactions on their records, as
    // `attachReactions` does.
    static void attachNettedReactions(ExtractionState& state, std::vector<std::pair<std::string, Reaction>> netted);

    // The "extractor" log category.
    static const Log& log();
};

}  // namespace ostrel
