// Builds without the Qt application (fuzzing, OSTREL_APP off) still have every other
// format; only PDF needs the application's writer.

#include "tools/kit/PDFFile.h"

#ifdef OSTREL_KIT_PDF
#include "app/documents/PDFRenderer.h"

#include <QGuiApplication>

#include <cstdlib>
#endif

namespace ostrel::kit {

DocumentBytes pdfFile(const DocumentExport& document)
{
#ifdef OSTREL_KIT_PDF
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "ostrel-kit";
    static char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);
    return PDFRenderer::render(document);
#else
    (void)document;
    return DocumentBytes::failure("This ostrel-kit was built without the application, which writes PDF files.");
#endif
}

}  // namespace ostrel::kit
