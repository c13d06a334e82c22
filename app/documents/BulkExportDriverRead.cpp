// Reading and counting every conversation before the confirmation, and the pieces of a
// conversation's render that the count and the run share.

#include "app/documents/BulkExportDriver.h"

#include "ostrelkit/base/ParallelTasks.h"
#include "ostrelkit/documents/ConversationFile.h"
#include "ostrelkit/documents/ExportNaming.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

namespace ostrel {
namespace {

// FNV-1a over 64 bits: stable within a run, cheap, and every field is fed with its length
// or a presence mark so that two different reads cannot run together into one stream.
class Hasher {
public:
    void bytes(std::string_view text)
    {
        number(text.size());
        for (const char c : text) {
            value_ ^= static_cast<unsigned char>(c);
            value_ *= 0x100000001b3ULL;
        }
    }
    void number(uint64_t n)
    {
        for (int i = 0; i < 8; ++i) {
            value_ ^= (n >> (i * 8)) & 0xFF;
            value_ *= 0x100000001b3ULL;
        }
    }
    void real(double d)
    {
        uint64_t bits = 0;
        static_assert(sizeof bits == sizeof d);
        std::memcpy(&bits, &d, sizeof bits);
        number(bits);
    }
    void optional(const std::optional<std::string>& text)
    {
        number(text ? 1 : 0);
        if (text)
            bytes(*text);
    }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ULL;
};

}  // namespace

uint64_t BulkExportDriver::fingerprint(const ConversationReader::Read& read)
{
    Hasher hash;
    hash.number(read.records.size());
    for (const MessageRecord& record : read.records) {
        hash.optional(record.guid);
        hash.real(record.date.unixSeconds);
        hash.bytes(record.speaker);
        hash.number(record.isTarget ? 1 : 0);
        hash.optional(record.service);
        hash.bytes(record.text);
        hash.number(record.hadAttachment ? 1 : 0);
        hash.number(record.isInvisibleInk ? 1 : 0);
        hash.number(static_cast<uint64_t>(record.flags.rawValue()));
        hash.number(record.reactions.size());
        for (const Reaction& reaction : record.reactions) {
            hash.bytes(reaction.by);
            hash.bytes(reaction.emoji);
        }
    }
    hash.number(read.events.size());
    for (const Transcript::SystemEvent& event : read.events) {
        hash.real(event.date.unixSeconds);
        hash.bytes(event.line);
    }
    hash.number(read.skipped.size());
    for (const SkippedMessage& skipped : read.skipped) {
        hash.number(skipped.date ? 1 : 0);
        if (skipped.date)
            hash.real(skipped.date->unixSeconds);
        hash.bytes(SkippedMessage::rawValue(skipped.reason));
    }
    return hash.value();
}

Export::Scope BulkExportDriver::scope(const Inputs& inputs, const Conversation& conv)
{
    return inputs.settings.scope(inputs.dateRange, Export::knownNames(conv, inputs.labels, inputs.ownerNames));
}

int64_t BulkExportDriver::flaggedCount(const Conversation& conv, const std::vector<MessageRecord>& records,
                                       const std::vector<Transcript::SystemEvent>& events,
                                       const Export::Scope& scope, const RedactionSet& redactions)
{
    // The text render with detection on counts exactly the flagged spans the text
    // transcript shows after the saved redactions and the automatic removals.
    const std::vector<MessageRecord> inRange = Export::records(records, scope);
    if (inRange.empty())
        return 0;
    Export::RecordRender request;
    request.records = inRange;
    request.number = conv.primaryIdentifier;
    request.formats = {Export::Format::txt};
    request.scope = scope;
    request.redactions = &redactions;
    request.detect = true;
    request.group = Export::groupRenderInfo(conv);
    request.systemEvents = events;
    request.noteToSelf = conv.isNoteToSelf;
    // The conversations are counted side by side already.
    request.threads = 1;
    const Export::Rendered rendered = Export::render(request);
    if (!rendered.result)
        return 0;
    return static_cast<int64_t>(rendered.result->highlightMarks().size());
}

BulkExportDriver::Snapshot BulkExportDriver::read(const Inputs& inputs, ChatDatabase& db,
                                                  const std::atomic<bool>* cancelled)
{
    const size_t conversations = inputs.conversations.size();
    std::vector<std::optional<Thread>> results(conversations);
    std::mutex resultsMutex;
    // The largest conversations start first, so that no long read and count is left alone
    // at the end while the other threads idle.
    std::vector<size_t> order(conversations);
    for (size_t i = 0; i < conversations; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return inputs.conversations[a].messageCount > inputs.conversations[b].messageCount;
    });
    runTasks(conversations, 0, [&](size_t next) {
        const size_t i = order[next];
        if (cancelled != nullptr && cancelled->load())
            return;
        const Conversation& conv = inputs.conversations[i];
        Thread thread{conv, std::nullopt, 0};
        try {
            // Each task reads through its own reader; the database serializes the reads.
            const ConversationReader reader{db, inputs.labels};
            const ConversationReader::Read read = reader.read(conv, true);
            thread.fingerprint = fingerprint(read);
            const Export::Scope conversationScope = scope(inputs, conv);
            const RedactionSet saved = inputs.saved.redactions(read.records);
            thread.flagged = flaggedCount(conv, read.records, read.events, conversationScope, saved);
        } catch (...) {
            thread.fingerprint.reset();
            thread.flagged = 0;
        }
        const std::lock_guard lock(resultsMutex);
        results[i] = std::move(thread);
    });
    Snapshot snapshot{inputs, {}};
    snapshot.threads.reserve(conversations);
    for (std::optional<Thread>& slot : results)
        if (slot)
            snapshot.threads.push_back(std::move(*slot));
    return snapshot;
}

std::optional<DocumentBytes> BulkExportDriver::fileData(ExportFormat format, const Conversation& conv,
                                                        const ConversationReader::Read& read,
                                                        const Export::Scope& scope, const RedactionSet& redactions,
                                                        const PDFWriter& pdf)
{
    const ExportNaming naming{ConversationFile::pageTitle(conv), conv.isGroup, scope.anonymizeSpeakers,
                              scope.enabledScrubbers};
    return ConversationFile::bytes(format, conv, read, scope, redactions, naming.shownTitle(), pdf);
}

}  // namespace ostrel
