#pragma once

// The PDF writer's text setting: the DejaVu Sans faces loaded once for the process, each style's
// font and ink, and the one layout of each block that both pagination and the pages use.

#include "app/documents/PDFRenderer.h"

#include <QByteArray>
#include <QColor>
#include <QFont>

#include <optional>
#include <string>
#include <vector>

namespace ostrel::PDFRenderer {

struct LineSetting;

// Registers DejaVu Sans with Qt on first use, from the files that fonts-dejavu-core installs,
// so that pages never depend on which face fontconfig prefers. Nothing when the faces are
// ready, else why not. Safe to call from several threads at once.
std::optional<std::string> loadFaces();

QFont font(Style style);
QColor ink(Style style);
// The footer's "Page N of M".
QFont footerFont();
QColor footerInk();

// A block laid out once for both the pagination and the pages: its lines, and the operators that
// draw each line in its own space (LineContent), one after the other, which name glyphs by their
// numbers in the table of the part of the render that set them.
struct SetBlock {
    std::vector<Line> lines;
    QByteArray operators;
    std::vector<qsizetype> ends;  // where the operators of each line end
    size_t table = 0;
};

SetBlock setBlock(const Block& block, LineSetting& setting);

// The operators of the footer's "Page N of M", centred under the page, in the page's space.
QByteArray footer(size_t pageNumber, size_t pageCount, LineSetting& setting);

}  // namespace ostrel::PDFRenderer
