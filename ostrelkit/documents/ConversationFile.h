#pragma once

// One conversation as a file in one of the export formats: the title the page shows, and
// the file's bytes made by the transcript writers or the document writers, shared by the
// single export and Export All.

#include "ostrelkit/conversations/Conversation.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/documents/DocumentBytes.h"
#include "ostrelkit/documents/DocumentExport.h"
#include "ostrelkit/documents/ExportFormat.h"
#include "ostrelkit/redaction/RedactionSet.h"
#include "ostrelkit/transcript/Export.h"

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

struct ConversationFile {
    // The PDF writer lives with the application (it draws with Qt), so it is passed in.
    using PDFWriter = std::function<DocumentBytes(const DocumentExport&)>;

    // The title the page shows: a group's composed name, a contact's name, else the number
    // in display form.
    static std::string pageTitle(const Conversation& conversation);

    // The file of `read` for the scope and the manual redactions, with `title` inside the
    // documents. Nothing when the transcript formats have no text to write; a failure when
    // a writer could not make its file. Pure: any thread.
    static std::optional<DocumentBytes> bytes(ExportFormat format, const Conversation& conversation,
                                              const ConversationReader::Read& read, const Export::Scope& scope,
                                              const RedactionSet& redactions, const std::string& title,
                                              const PDFWriter& pdf);
};

}  // namespace ostrel
