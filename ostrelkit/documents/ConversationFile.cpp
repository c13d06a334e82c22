/*
 * Turns one conversation that has been read into the bytes of an export file. The bytes function
 * first gathers everything into a ConversationFile value and then renders it with the default time
 * zone. Rendering takes one of two routes: the text formats hand the raw records and the
 * redactions to Export::render, while tables and documents are built from records that were
 * redacted beforehand. Only the bytes function turns an empty text file into no file at all.
 */
#include "ostrelkit/documents/ConversationFile.h"

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/documents/CSVRenderer.h"
#include "ostrelkit/documents/DOCXRenderer.h"
#include "ostrelkit/documents/TabularExport.h"
#include "ostrelkit/documents/XLSXRenderer.h"

#include <unicode/timezone.h>

#include <memory>

namespace ostrel {

// The records, events and skipped messages are copied out of the read, and the redactions and
// title are moved in from the by-value parameters.
ConversationFile ConversationFile::of(const Conversation& conversation, const ConversationReader::Read& read,
                                      const Export::Scope& scope, RedactionSet redactions, std::string title)
{
    return ConversationFile{.records = read.records,
                            .number = conversation.primaryIdentifier,
                            .title = std::move(title),
                            .scope = scope,
                            .redactions = std::move(redactions),
                            .group = Export::groupRenderInfo(conversation),
                            .systemEvents = read.events,
                            .skipped = read.skipped,
                            .noteToSelf = conversation.isNoteToSelf};
}

std::optional<DocumentBytes> ConversationFile::bytes(ExportFormat format, const Conversation& conversation,
                                                     const ConversationReader::Read& read, const Export::Scope& scope,
                                                     const RedactionSet& redactions, const std::string& title,
                                                     const PDFWriter& pdf)
{
    // createDefault hands ownership to the caller, hence the unique_ptr.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    DocumentBytes file = of(conversation, read, scope, redactions, title).render(format, *zone, pdf);
    const bool text = format == ExportFormat::txt || format == ExportFormat::jsonl;
    // The ok test comes first so that a failure is passed on rather than taken for an empty file.
    // Tables and documents are returned as they are: a CSV file without rows still has its header
    // line.
    if (text && file.ok() && file.bytes().empty())
        return std::nullopt;
    return file;
}

std::string ConversationFile::pageTitle(const Conversation& conversation)
{
    // The group test comes before the contact test, so a conversation with both flags set gets its
    // composed group name.
    if (conversation.isGroup)
        return ConversationLoader::composedGroupName(conversation);
    if (conversation.isContact)
        return conversation.displayName;
    return ConversationLoader::prettyNumber(conversation.displayName);
}

DocumentBytes ConversationFile::render(ExportFormat format, const icu::TimeZone& zone, const PDFWriter& pdf) const
{
    if (format == ExportFormat::txt || format == ExportFormat::jsonl) {
        Export::RecordRender request;
        request.records = records;
        request.number = number;
        request.formats = {format == ExportFormat::txt ? Export::Format::txt : Export::Format::jsonl};
        request.scope = scope;
        // The request borrows this member by address, which holds because the render finishes
        // before this function returns.
        request.redactions = &redactions;
        request.detect = false;
        request.group = group;
        request.systemEvents = systemEvents;
        request.skipped = skipped;
        request.noteToSelf = noteToSelf;
        Export::Rendered rendered = Export::render(request);
        std::optional<std::string>& text = format == ExportFormat::txt ? rendered.txt : rendered.jsonl;
        // Only the requested format's text is read. If it was not set, the result is empty bytes,
        // which the bytes function reports as no file.
        return DocumentBytes::of(std::move(text).value_or(""));
    }
    // The documents and tables take the records with every redaction and removal already
    // applied, so they are handed an empty set of their own.
    const std::vector<MessageRecord> prepared = Export::preparedRedactedRecords(records, scope, redactions, group);
    const RedactionSet none;
    switch (format) {
    case ExportFormat::csv: return CSVRenderer::render(TabularExport::rows(prepared, none, zone), true);
    case ExportFormat::xlsx: return XLSXRenderer::render(TabularExport::rows(prepared, none, zone));
    case ExportFormat::docx: return DOCXRenderer::render(DocumentExport::build(prepared, none, title, zone));
    case ExportFormat::pdf:
        // Calling an empty std::function would throw, so a missing writer becomes a failure
        // result.
        if (!pdf)
            return DocumentBytes::failure("This build has no PDF writer.");
        return pdf(DocumentExport::build(prepared, none, title, zone));
    case ExportFormat::txt:
    // The text formats returned above, so reaching this point, or matching no case, ends in the
    // failure below.
    case ExportFormat::jsonl: break;
    }
    return DocumentBytes::failure("Unknown file format.");
}

}  // namespace ostrel
