#pragma once

// One conversation as the bytes of an export file, in any of the formats, from values copied
// beforehand so that the render runs on any thread. The command-line export and the
// application's export both render through it, so the two always give the same file.

#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/documents/DocumentBytes.h"
#include "ostrelkit/documents/DocumentExport.h"
#include "ostrelkit/documents/ExportFormat.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/extraction/SkippedMessage.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/transcript/TranscriptGroupRenderInfo.h"
#include "ostrelkit/transcript/TranscriptSystemEvent.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unicode/timezone.h>

namespace ostrel {

struct ConversationFile {
    std::vector<MessageRecord> records;  // the conversation's, in extraction order
    std::string number;                  // the identifier a one-to-one header names
    std::string title;                   // the title documents show (ExportNaming::shownTitle)
    Export::Scope scope;
    RedactionSet redactions;
    std::optional<Transcript::GroupRenderInfo> group;
    std::vector<Transcript::SystemEvent> systemEvents;
    std::vector<SkippedMessage> skipped;
    bool noteToSelf = false;

    // The PDF writer lives with the application (it needs Qt's painter); the caller passes it.
    using PDFWriter = std::function<DocumentBytes(const DocumentExport&)>;

    // The file's bytes, empty when the scope holds nothing to write in a text format; a
    // failure carries the writer's sentence. Detection is off: the redactions decide alone.
    DocumentBytes render(ExportFormat format, const icu::TimeZone& zone, const PDFWriter& pdf) const;

    // The file of one conversation as read, with `title` inside the documents.
    static ConversationFile of(const Conversation& conversation, const ConversationReader::Read& read,
                               const Export::Scope& scope, RedactionSet redactions, std::string title);

    // The file of one conversation as read; nothing when a text format has nothing to write.
    static std::optional<DocumentBytes> bytes(ExportFormat format, const Conversation& conversation,
                                              const ConversationReader::Read& read, const Export::Scope& scope,
                                              const RedactionSet& redactions, const std::string& title,
                                              const PDFWriter& pdf);

    // The title the page shows: a group's composed name, a contact's name, else the number
    // in display form.
    static std::string pageTitle(const Conversation& conversation);
};

}  // namespace ostrel
