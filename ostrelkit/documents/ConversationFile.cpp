#include "ostrelkit/documents/ConversationFile.h"

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/documents/CSVRenderer.h"
#include "ostrelkit/documents/DOCXRenderer.h"
#include "ostrelkit/documents/TabularExport.h"
#include "ostrelkit/documents/XLSXRenderer.h"

#include <unicode/timezone.h>

#include <memory>

namespace ostrel {

std::string ConversationFile::pageTitle(const Conversation& conversation)
{
    if (conversation.isGroup)
        return ConversationLoader::composedGroupName(conversation);
    if (conversation.isContact)
        return conversation.displayName;
    return ConversationLoader::prettyNumber(conversation.displayName);
}

std::optional<DocumentBytes> ConversationFile::bytes(ExportFormat format, const Conversation& conversation,
                                                     const ConversationReader::Read& read, const Export::Scope& scope,
                                                     const RedactionSet& redactions, const std::string& title,
                                                     const PDFWriter& pdf)
{
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    if (format == ExportFormat::txt || format == ExportFormat::jsonl) {
        Export::RecordRender request;
        request.records = read.records;
        request.number = conversation.primaryIdentifier;
        request.formats = {format == ExportFormat::txt ? Export::Format::txt : Export::Format::jsonl};
        request.scope = scope;
        request.redactions = &redactions;
        request.detect = false;
        request.group = Export::groupRenderInfo(conversation);
        request.systemEvents = read.events;
        request.skipped = read.skipped;
        request.noteToSelf = conversation.isNoteToSelf;
        Export::Rendered rendered = Export::render(request);
        std::optional<std::string>& text = format == ExportFormat::txt ? rendered.txt : rendered.jsonl;
        if (!text || text->empty())
            return std::nullopt;
        return DocumentBytes::of(std::move(*text));
    }
    // The redactions are spliced into the prepared records, so the writers get none.
    const std::vector<MessageRecord> prepared =
        Export::preparedRedactedRecords(read.records, scope, redactions, Export::groupRenderInfo(conversation));
    const RedactionSet none;
    switch (format) {
    case ExportFormat::csv: return CSVRenderer::render(TabularExport::rows(prepared, none, *zone), true);
    case ExportFormat::xlsx: return XLSXRenderer::render(TabularExport::rows(prepared, none, *zone));
    case ExportFormat::docx: return DOCXRenderer::render(DocumentExport::build(prepared, none, title, *zone));
    case ExportFormat::pdf:
        if (!pdf)
            return DocumentBytes::failure("This build cannot write PDF files.");
        return pdf(DocumentExport::build(prepared, none, title, *zone));
    case ExportFormat::txt:
    case ExportFormat::jsonl: break;
    }
    return std::nullopt;
}

}  // namespace ostrel
