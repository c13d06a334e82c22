#pragma once

// The PDF writer's text setting, shared by measuring and drawing so that both break lines
// alike: the DejaVu Sans faces loaded once for the process, and each style's font and ink.

#include "app/documents/PDFRenderer.h"

#include <QColor>
#include <QFont>
#include <QPointF>

#include <optional>
#include <string>

class QPainter;

namespace ostrel::PDFRenderer {

class EmojiPictures;

// Registers DejaVu Sans with Qt on first use, from the files that fonts-dejavu-core installs,
// so that pages never depend on which face fontconfig prefers. Nothing when the faces are
// ready, else why not. Safe to call from several threads at once.
std::optional<std::string> loadFaces();

QFont font(Style style);
QColor ink(Style style);
// The footer's "Page N of M".
QFont footerFont();
QColor footerInk();

// Draws lines [first, first + count) of the block with the top of the first at `topLeft`, colour
// emoji as pictures from `pictures`.
void drawLines(QPainter& painter, const Block& block, size_t first, size_t count, QPointF topLeft,
               EmojiPictures& pictures);

}  // namespace ostrel::PDFRenderer
