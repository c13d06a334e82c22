// The pages written as a PDF file of our own: every block laid out once, its lines' operators
// kept for the page it lands on; the fonts made of the glyphs used; the pages' content streams,
// with the fonts' names and codes put in, compressed; then the fonts and the emoji pictures.
// Letter pages with the origin at the bottom-left corner, one unit a point, and no document
// information.

#include "app/documents/PDFRenderer.h"

#include "app/documents/PDFRendererEmoji.h"
#include "app/documents/PDFRendererFile.h"
#include "app/documents/PDFRendererGlyphs.h"
#include "app/documents/PDFRendererText.h"

#include "ostrelkit/base/ParallelTasks.h"
#include "ostrelkit/base/WorkStop.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QStringView>
#include <QMessageLogContext>
#include <QtMessageHandler>

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <mutex>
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

// Runs `work(i)` for every i below `count`, in `parts` parts (one or two) on as many threads,
// the first part over the first half; a stop asked for ends it between two.
template <typename Work>
void forEach(size_t count, size_t parts, const Work& work)
{
    runTasks(parts, parts, [&](size_t part) {
        const size_t from = count * part / parts;
        const size_t to = count * (part + 1) / parts;
        for (size_t i = from; i < to; ++i) {
            WorkStop::check();
            work(i);
        }
    });
}

size_t partsFor(size_t count, size_t forTwo) { return count >= forTwo ? 2 : 1; }

// The operators of one page: each line of each placed block moved to where it falls, with the
// fonts' names and the glyphs' codes put in.
QByteArray pageOperators(const Page& page, const std::vector<SetBlock>& set, const QByteArray& footerOperators,
                         size_t footerTable, const GlyphFonts& fonts)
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
            fonts.resolve(out, QByteArrayView(block.operators.constData() + from, block.ends[i] - from), block.table);
            out += "Q\n";
            top -= block.lines[i].height;
        }
    }
    fonts.resolve(out, footerOperators, footerTable);
    return out;
}

// Qt's font matching warns "OpenType support missing for "DejaVu Sans", script 11" each time it
// tries the pages' face for a script whose shaping tables the face lacks, before it takes a
// fallback face that has them: nothing is wrong, and a terminal or the journal would get a line
// for every try. Those lines alone are dropped; every other message goes where it went.
QtMessageHandler forwardedMessages = nullptr;

void withoutShapingNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && QStringView(message).trimmed().startsWith(QLatin1String("OpenType support missing for ")))
        return;
    if (forwardedMessages != nullptr) {
        forwardedMessages(type, context, message);
        return;
    }
    std::fputs((qFormatLogMessage(type, context, message) + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

void quietShapingNoise()
{
    static std::once_flag once;
    std::call_once(once, [] { forwardedMessages = qInstallMessageHandler(withoutShapingNoise); });
}

// Runs `work` with a line setting over `codes`, whose fonts belong to this thread: they are let
// go of here as it ends, also when the work is asked to stop.
template <class Work>
void settingWith(GlyphCodes& codes, EmojiPictures& pictures, const Work& work)
{
    const struct Release {
        GlyphCodes& codes;
        ~Release() { codes.releaseFonts(); }
    } release{codes};
    FontKinds kinds;
    LineSetting setting{codes, kinds, pictures};
    work(setting);
}

DocumentBytes write(const DocumentExport& document)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return DocumentBytes::failure("PDF pages can only be made while the application runs.");
    if (const auto problem = loadFaces())
        return DocumentBytes::failure(*problem);

    quietShapingNoise();

    // Each part of the work keeps the glyphs it used in a table of its own; the footers, set
    // once the pages are counted, in the last.
    const std::vector<Block> blocks = buildBlocks(document);
    EmojiPictures pictures;
    const size_t parts = partsFor(blocks.size(), blocksForTwoThreads);
    std::vector<std::unique_ptr<GlyphCodes>> tables;
    for (size_t i = 0; i <= parts; ++i)
        tables.push_back(std::make_unique<GlyphCodes>());
    std::vector<SetBlock> set(blocks.size());
    runTasks(parts, parts, [&](size_t part) {
        // A font belongs to the thread that met it.
        settingWith(*tables[part], pictures, [&](LineSetting& setting) {
            for (size_t i = blocks.size() * part / parts; i < blocks.size() * (part + 1) / parts; ++i) {
                // Setting a long history's text is most of a PDF's time.
                WorkStop::check();
                set[i] = setBlock(blocks[i], setting);
                set[i].table = part;
            }
        });
    });
    const std::vector<Page> pages =
        paginate(blocks, [&](const Block& block) { return set[static_cast<size_t>(&block - blocks.data())].lines; });
    std::vector<QByteArray> footers(pages.size());
    settingWith(*tables[parts], pictures, [&](LineSetting& setting) {
        for (size_t n = 0; n < pages.size(); ++n)
            footers[n] = footer(n + 1, pages.size(), setting);
    });
    std::vector<const GlyphCodes*> tableViews;
    for (const auto& table : tables)
        tableViews.push_back(table.get());
    const GlyphFonts fonts(tableViews);

    std::vector<QByteArray> contents(pages.size());
    forEach(pages.size(), partsFor(pages.size(), pagesForTwoThreads), [&](size_t n) {
        contents[n] = deflated(pageOperators(pages[n], set, footers[n], parts, fonts), Z_DEFAULT_COMPRESSION);
    });
    set.clear();
    set.shrink_to_fit();
    footers.clear();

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
    const QByteArray fontResources = fonts.write(file, pictures);
    file.set(resources, "<< /Font <<" + fontResources + " >> >>");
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
