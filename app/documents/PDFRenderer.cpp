// The pages drawn through QPdfWriter into memory: Letter at 72 dots per inch, so that one
// device unit is one point, with no margins and no document information.

#include "app/documents/PDFRenderer.h"

#include "app/documents/PDFRendererActualText.h"
#include "app/documents/PDFRendererEmoji.h"
#include "app/documents/PDFRendererJoin.h"
#include "app/documents/PDFRendererText.h"

#include "ostrelkit/base/ParallelTasks.h"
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
#include <optional>
#include <span>
#include <string>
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

// Pages [from, to) of the document in a file of their own, numbered among all `pages`, or why
// they could not be drawn.
struct Part {
    QByteArray bytes;
    std::optional<std::string> problem;
};

Part drawPages(std::span<const Block> blocks, std::span<const Page> pages, size_t from, size_t to)
{
    EmojiPictures pictures;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        setLetterPages(writer);
        writer.setTitle(QString());
        writer.setCreator(QString());
        QPainter painter;
        if (!painter.begin(&writer))
            return {{}, "The PDF writer could not start the document."};
        for (size_t n = from; n < to; ++n) {
            if (WorkStop::requested()) {
                painter.end();
                throw WorkStopped();
            }
            if (n > from && !writer.newPage()) {
                painter.end();
                return {{}, "The PDF writer could not start a new page."};
            }
            for (const PlacedBlock& placed : pages[n])
                drawLines(painter, blocks[placed.block], placed.firstLine, placed.lineCount,
                          QPointF(placed.rect.x, fromTop(placed.rect.y + placed.rect.height)), pictures);
            drawFooter(painter, n + 1, pages.size());
        }
        if (!painter.end())
            return {{}, "The PDF writer could not finish the document."};
    }
    QByteArray bytes = buffer.data();
    dropInformation(bytes);
    // A file the rewrite cannot follow keeps its pictures without their characters.
    carryActualTexts(bytes, pictures.marks());
    return {bytes, std::nullopt};
}

}  // namespace

void setLetterPages(QPdfWriter& writer)
{
    writer.setResolution(72);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

namespace {

// A document this long is laid out and drawn in two halves, at once while the shared budget of
// background threads has a thread for the second; a shorter one is not worth it.
constexpr size_t blocksForTwoThreads = 2000;
constexpr size_t pagesForTwoParts = 40;

// The blocks placed on pages, the lines of the two halves of the blocks laid out side by side.
std::vector<Page> paginated(const std::vector<Block>& blocks)
{
    if (blocks.size() < blocksForTwoThreads)
        return paginate(blocks, layoutLines);
    std::vector<std::vector<Line>> lines(blocks.size());
    const size_t half = blocks.size() / 2;
    runTasks(2, 2, [&](size_t part) {
        for (size_t i = part == 0 ? 0 : half; i < (part == 0 ? half : blocks.size()); ++i) {
            // Laying out a long history's lines is most of a PDF's time.
            WorkStop::check();
            lines[i] = layoutLines(blocks[i]);
        }
    });
    return paginate(blocks, [&](const Block& block) {
        return std::move(lines[static_cast<size_t>(&block - blocks.data())]);
    });
}

DocumentBytes write(const DocumentExport& document)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return DocumentBytes::failure("PDF pages can only be made while the application runs.");
    if (const auto problem = loadFaces())
        return DocumentBytes::failure(*problem);

    const std::vector<Block> blocks = buildBlocks(document);
    const std::vector<Page> pages = paginated(blocks);

    std::optional<QByteArray> bytes;
    if (pages.size() >= pagesForTwoParts) {
        // Each half of the pages drawn by a writer of its own, the halves side by side, then the
        // second joined after the first.
        const size_t half = pages.size() / 2;
        std::vector<Part> parts(2);
        runTasks(2, 2, [&](size_t part) {
            parts[part] = part == 0 ? drawPages(blocks, pages, 0, half) : drawPages(blocks, pages, half, pages.size());
        });
        for (const Part& part : parts)
            if (part.problem)
                return DocumentBytes::failure(*part.problem);
        bytes = joined(parts[0].bytes, parts[1].bytes);
    }
    if (!bytes) {
        // A short document, or halves the join could not follow: one writer draws every page.
        Part whole = drawPages(blocks, pages, 0, pages.size());
        if (whole.problem)
            return DocumentBytes::failure(*whole.problem);
        bytes = std::move(whole.bytes);
    }
    if (bytes->isEmpty())
        return DocumentBytes::failure("The PDF writer gave no bytes.");
    return DocumentBytes::of(bytes->toStdString());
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
