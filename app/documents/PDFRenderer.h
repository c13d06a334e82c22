#pragma once

// A conversation's document as a PDF of US Letter pages: the title and subtitle, then the
// messages under a heading per day in one text column, split across pages (a day heading
// that would sit too low moves to the next page), with a centred "Page N of M" under every
// page. Runs on any thread, several renders at once, while a QGuiApplication exists.

#include "ostrelkit/documents/DocumentBytes.h"
#include "ostrelkit/documents/DocumentExport.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace ostrel::PDFRenderer {

// Page geometry in points, with the origin at the bottom-left corner of the page.
inline constexpr double pageWidth = 612;
inline constexpr double pageHeight = 792;
inline constexpr double columnLeft = 72;
inline constexpr double columnWidth = 468;
inline constexpr double textTop = 720;
inline constexpr double textBottom = 108;
inline constexpr double footerBaseline = 59;
// Space a day heading needs below it to stay on its page, and the least room worth filling.
inline constexpr double headingKeepRoom = 19.6;
inline constexpr double leastRoom = 11;
// Added below every line of every block.
inline constexpr double lineSpacing = 2;

// How a block's text is set: each style has one face, size, weight and ink.
enum class Style { title, subtitle, dayHeading, meta, body, reactions };

struct Block {
    QString text;
    Style style = Style::body;
    double spacingBefore = 0;  // dropped when the block opens a page
    bool isHeader = false;     // a day heading: it moves to the next page when less than
                               // `headingKeepRoom` would be left below it

    bool operator==(const Block&) const = default;
};

// One line of a block laid out at the column's width: the index of its first character in
// the block's text and the height it takes, line spacing included.
struct Line {
    int start = 0;
    double height = 0;

    bool operator==(const Line&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;  // the bottom edge, measured up from the bottom of the page
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;
};

// A block, or the piece of it that one page shows: lines [firstLine, firstLine + lineCount)
// of blocks[block], set from the top of `rect`.
struct PlacedBlock {
    size_t block = 0;
    size_t firstLine = 0;
    size_t lineCount = 0;
    Rect rect;

    bool operator==(const PlacedBlock&) const = default;
};

using Page = std::vector<PlacedBlock>;
using LineLayout = std::function<std::vector<Line>(const Block&)>;

// The PDF's bytes, or why they could not be made (no GUI application, the DejaVu Sans font
// missing, no memory for it). A document with no messages still gives one page. Throws
// WorkStopped when the thread's work is asked to stop (ostrelkit/base/WorkStop.h).
DocumentBytes render(const DocumentExport& document);

// Title, subtitle, then per day its heading and per message its meta line, its body and its
// reactions (the last two only when not empty), in reading order.
std::vector<Block> buildBlocks(const DocumentExport& document);

// The blocks placed on pages in drawing order, with each block's lines as `lines` gives
// them. Pure: layout is asked for through `lines` only. Never returns no pages.
std::vector<Page> paginate(std::span<const Block> blocks, const LineLayout& lines);

// The lines of a block in its style at the column's width, wrapped at word boundaries, or
// anywhere in a word longer than the column. An empty text has no lines.
std::vector<Line> layoutLines(const Block& block);

}  // namespace ostrel::PDFRenderer
