// The pages drawn through QPdfWriter into memory: Letter at 72 dots per inch, so that one
// device unit is one point, with no margins and no document information.

#include "app/documents/PDFRenderer.h"

#include "app/documents/PDFRendererActualText.h"
#include "app/documents/PDFRendererEmoji.h"
#include "app/documents/PDFRendererText.h"

#include "ostrelkit/base/WorkStop.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <new>

namespace ostrel::PDFRenderer {
namespace {

// Qt's y runs down from the top of the page.
double fromTop(double y) { return pageHeight - y; }

void drawFooter(QPainter& painter, size_t pageNumber, size_t pageCount)
{
    const QString text = QStringLiteral("Page %1 of %2").arg(pageNumber).arg(std::max<size_t>(pageCount, 1));
    const QFont font = footerFont();
    const QFontMetricsF metrics(font, painter.device());
    const double x = (pageWidth - metrics.tightBoundingRect(text).width()) / 2;
    painter.setFont(font);
    painter.setPen(footerInk());
    painter.drawText(QPointF(x, fromTop(footerBaseline)), text);
}

// QPdfWriter always writes a document information dictionary (an empty title and creator, the
// producer "Qt" and its version, the time of writing) as the file's first object, and names it in
// the trailer. Both are blanked out with spaces, byte for byte, so that every offset of the
// cross-reference table still holds: the trailer names no information and the object left behind
// is an empty dictionary nothing refers to. A file not written as expected is left as it is.
void dropInformation(QByteArray& pdf)
{
    static const QByteArray first = QByteArrayLiteral("\n1 0 obj\n<<\n");
    static const QByteArray named = QByteArrayLiteral("/Info 1 0 R");
    const qsizetype object = pdf.indexOf(first);
    const qsizetype trailer = pdf.lastIndexOf("\ntrailer\n<<");
    if (!pdf.startsWith("%PDF-") || object < 0 || object > 64 || trailer < 0)
        return;
    const qsizetype from = object + first.size();
    const qsizetype to = pdf.indexOf("\n>>\nendobj\n", from);
    const qsizetype name = pdf.indexOf(named, trailer);
    const qsizetype trailerEnd = pdf.indexOf(">>", trailer);
    if (to < 0 || name < 0 || trailerEnd < name)
        return;
    std::fill(pdf.begin() + from, pdf.begin() + to, ' ');
    std::fill(pdf.begin() + name, pdf.begin() + name + named.size(), ' ');
}

DocumentBytes write(const DocumentExport& document)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return DocumentBytes::failure("PDF pages can only be made while the application runs.");
    if (const auto problem = loadFaces())
        return DocumentBytes::failure(*problem);

    const std::vector<Block> blocks = buildBlocks(document);
    const std::vector<Page> pages = paginate(blocks, layoutLines);
    EmojiPictures pictures;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Point));
        writer.setTitle(QString());
        writer.setCreator(QString());
        QPainter painter;
        if (!painter.begin(&writer))
            return DocumentBytes::failure("The PDF writer could not start the document.");
        for (size_t n = 0; n < pages.size(); ++n) {
            if (WorkStop::requested()) {
                painter.end();
                throw WorkStopped();
            }
            if (n > 0 && !writer.newPage()) {
                painter.end();
                return DocumentBytes::failure("The PDF writer could not start a new page.");
            }
            for (const PlacedBlock& placed : pages[n])
                drawLines(painter, blocks[placed.block], placed.firstLine, placed.lineCount,
                          QPointF(placed.rect.x, fromTop(placed.rect.y + placed.rect.height)), pictures);
            drawFooter(painter, n + 1, pages.size());
        }
        if (!painter.end())
            return DocumentBytes::failure("The PDF writer could not finish the document.");
    }
    QByteArray bytes = buffer.data();
    dropInformation(bytes);
    // A file the rewrite cannot follow keeps its pictures without their characters.
    carryActualTexts(bytes, pictures.marks());
    if (bytes.isEmpty())
        return DocumentBytes::failure("The PDF writer gave no bytes.");
    return DocumentBytes::of(bytes.toStdString());
}

}  // namespace

DocumentBytes render(const DocumentExport& document)
{
    try {
        return write(document);
    } catch (const std::bad_alloc&) {
        return DocumentBytes::failure("There is not enough memory to make the PDF.");
    }
}

}  // namespace ostrel::PDFRenderer
