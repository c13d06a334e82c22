#pragma once

// The PDF of a document for the commands: the application's PDF writer, run under a
// QGuiApplication of its own on the offscreen platform (unless QT_QPA_PLATFORM names
// another), so that the tool needs no display.

#include "ostrelkit/documents/DocumentBytes.h"
#include "ostrelkit/documents/DocumentExport.h"

namespace ostrel::kit {

// The PDF's bytes, or why there are none (also when this build has no application).
DocumentBytes pdfFile(const DocumentExport& document);

}  // namespace ostrel::kit
