// The pages written as a PDF file of our own: every block laid out once, its lines' operators
// kept for the page it lands on; the pages' content streams compressed; then the fonts of the
// glyphs used and the emoji pictures. Letter pages with the origin at the bottom-left corner,
// one unit a point, and no document information.

#include "app/documents/PDFRenderer.h"

#include "app/documents/PDFRendererEmoji.h"
#include "app/documents/PDFRendererFile.h"
#include "app/documents/PDFRendererGlyphs.h"
#include "app/documents/PDFRendererText.h"

#include "ostrelkit/base/ParallelTasks.h"
#include "ostrelkit/base/WorkStop.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <zlib.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::PDFRenderer {

namespace {

// A document this long is laid out, and its pages written, by two threads at once, while the
// shared budget of background threads has a thread for the second; a shorter one is not worth it.
constexpr size_t blocksForTwoThreads = 2000;
constexpr size_t pagesForTwoThreads = 40;

// The threads of one render each set text with a setting of their own over the shared fonts and
// pictures.
struct ThreadSetting {
    GlyphCodes glyphs;
    FontKinds kinds;
    LineSetting setting;

    ThreadSetting(GlyphFonts& fonts, EmojiPictures& pictures) : glyphs(fonts), setting{glyphs, kinds, pictures} {}
};

// Runs `work(i)` for every i below `count`, in two halves on two threads when `count` reaches
// `forTwo`, each half with a setting of its own.
template <typename Work>
void forEach(size_t count, size_t forTwo, GlyphFonts& fonts, EmojiPictures& pictures, const Work& work)
{
    const size_t parts = count >= forTwo ? 2 : 1;
    runTasks(parts, parts, [&](size_t part) {
        ThreadSetting thread(fonts, pictures);
        const size_t from = count * part / parts;
        const size_t to = count * (part + 1) / parts;
        for (size_t i = from; i < to; ++i) {
            // Setting a long history's text is most of a PDF's time.
            WorkStop::check();
            work(i, thread.setting);
        }
    });
}

// The operators of one page: each line of each placed block moved to where it falls.
QByteArray pageOperators(const Page& page, const std::vector<SetBlock>& set, QByteArray footerOperators)
{
    qsizetype size = footerOperators.size();
    for (const PlacedBlock& placed : page) {
        const SetBlock& block = set[placed.block];
        if (placed.lineCount > 0)
            size += block.ends[placed.firstLine + placed.lineCount - 1] -
                    (placed.firstLine > 0 ? block.ends[placed.firstLine - 1] : 0) + 40 * qsizetype(placed.lineCount);
    }
    QByteArray out;
    out.reserve(size);
    for (const PlacedBlock& placed : page) {
        const SetBlock& block = set[placed.block];
        double top = placed.rect.y + placed.rect.height;
        for (size_t i = placed.firstLine; i < placed.firstLine + placed.lineCount && i < block.lines.size(); ++i) {
            const qsizetype from = i > 0 ? block.ends[i - 1] : 0;
            out += "q 1 0 0 1 ";
            appendNumber(out, placed.rect.x);
            out += ' ';
            appendNumber(out, top);
            out += " cm\n";
            out.append(block.operators.constData() + from, block.ends[i] - from);
            out += "Q\n";
            top -= block.lines[i].height;
        }
    }
    out += footerOperators;
    return out;
}

DocumentBytes write(const DocumentExport& document)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return DocumentBytes::failure("PDF pages can only be made while the application runs.");
    if (const auto problem = loadFaces())
        return DocumentBytes::failure(*problem);

    const std::vector<Block> blocks = buildBlocks(document);
    GlyphFonts fonts;
    EmojiPictures pictures;
    std::vector<SetBlock> set(blocks.size());
    forEach(blocks.size(), blocksForTwoThreads, fonts, pictures,
            [&](size_t i, LineSetting& setting) { set[i] = setBlock(blocks[i], setting); });
    const std::vector<Page> pages =
        paginate(blocks, [&](const Block& block) { return set[static_cast<size_t>(&block - blocks.data())].lines; });

    std::vector<QByteArray> contents(pages.size());
    forEach(pages.size(), pagesForTwoThreads, fonts, pictures, [&](size_t n, LineSetting& setting) {
        contents[n] = deflated(pageOperators(pages[n], set, footer(n + 1, pages.size(), setting)), Z_DEFAULT_COMPRESSION);
    });
    set.clear();
    set.shrink_to_fit();

    FileObjects file;
    const int catalog = file.reserve();
    const int tree = file.reserve();
    const int resources = file.reserve();
    QByteArray kids;
    kids.reserve(qsizetype(pages.size()) * 12);
    for (QByteArray& content : contents) {
        const int stream = file.reserve();
        file.setCompressedStream(stream, {}, std::move(content));
        const int page = file.add("<< /Type /Page /Parent " + QByteArray::number(tree) +
                                  " 0 R /MediaBox [0 0 612 792] /Resources " + QByteArray::number(resources) +
                                  " 0 R /Contents " + QByteArray::number(stream) + " 0 R >>");
        kids += QByteArray::number(page) + " 0 R ";
    }
    contents.clear();
    const QByteArray fontResources = fonts.write(file);
    const QByteArray imageResources = pictures.write(file);
    file.set(resources, "<< /Font <<" + fontResources + " >> /XObject <<" + imageResources + " >> >>");
    file.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(pages.size())) + " >>");
    file.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(tree) + " 0 R >>");
    const QByteArray bytes = file.file(catalog);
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
