#pragma once

// A document as a Word file: a WordprocessingML package of five fixed parts holding a plain
// flow of styled paragraphs (title, subtitle, a heading per day, and per message a small
// bold line with speaker and time, the body and the reactions) on US Letter pages.

#include "ostrelkit/documents/DocumentBytes.h"
#include "ostrelkit/documents/DocumentExport.h"

#include <string>

namespace ostrel::DOCXRenderer {

// The package's bytes, or why the ZIP format cannot hold them.
DocumentBytes render(const DocumentExport& document);

// The text of "word/document.xml".
std::string documentXML(const DocumentExport& document);

}  // namespace ostrel::DOCXRenderer
