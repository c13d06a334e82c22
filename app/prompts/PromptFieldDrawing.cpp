#include "app/prompts/PromptField.h"

#include "app/prompts/PromptFieldLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

// The field's own drawing of its paragraphs, for when colour emoji in view are stood in for.

namespace ostrel {

bool PromptField::drawsStandIns(const QRect& exposed)
{
    const QPointF origin = contentOffset();
    // Stops at the first block for which `each` returns true.
    const auto inView = [&](const auto& each) {
        QPointF at = origin;
        for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
            const QRectF box = blockBoundingRect(block).translated(at);
            if (block.isVisible() && box.bottom() >= exposed.top() && box.top() <= exposed.bottom() && each(block, at))
                return true;
            // Skipped blocks advance the position too, or those below them would be drawn too
            // high.
            at.ry() += box.height();
            if (at.y() > viewport()->height())
                break;
        }
        return false;
    };
    if (!inView([](const QTextBlock& block, QPointF) { return PromptFieldLayout::standIns(block) != nullptr; }))
        return false;

    // As the editor draws: clipped to what was exposed and to the text's width, in the text's
    // colour, the caret over the text.
    QPainter painter(viewport());
    painter.setBrushOrigin(origin);
    QRect clip = exposed;
    const qreal textWidth = std::max<qreal>(viewport()->width(), document()->documentLayout()->documentSize().width());
    clip.setRight(std::min(clip.right(), static_cast<int>(origin.x() + textWidth - document()->documentMargin())));
    painter.setClipRect(clip);
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    const QColor text = context.palette.text().color();
    painter.setPen(text);
    const bool editable = !isReadOnly();

    inView([&](const QTextBlock& block, QPointF at) {
        QTextLayout* layout = block.layout();
        const int from = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const QAbstractTextDocumentLayout::Selection& selection : context.selections) {
            // Offsets are relative to the block and may overrun it: for a block at 10 of length 6,
            // a selection from 4 to 12 becomes -6 to 2, while one ending at 10 gives 0 and is
            // skipped.
            const int start = selection.cursor.selectionStart() - from;
            const int end = selection.cursor.selectionEnd() - from;
            if (start >= length || end <= 0 || end <= start)
                continue;
            QTextLayout::FormatRange range{start, end - start, selection.format};
            // Selected text is drawn in the colour of all the field's text; leaving the colour to
            // the text's own formats keeps the stand-ins drawn in nothing.
            if (range.format.foreground().style() == Qt::SolidPattern && range.format.foreground().color() == text)
                range.format.clearForeground();
            selections.append(range);
        }
        layout->draw(&painter, at, selections, clip);

        if (const auto* clusters = PromptFieldLayout::standIns(block)) {
            for (const PromptFieldEmoji::Cluster& cluster : *clusters) {
                const QTextLine line = layout->lineForTextPosition(cluster.start);
                if (!line.isValid())
                    continue;
                // Glyph positions are kept relative to the cluster's left edge and baseline, so
                // this adds both back: cursor x 40, line y 20 and ascent 15 put the pen at `at` +
                // (40, 35).
                const QPointF pen = at + QPointF(line.cursorToX(cluster.start), line.y() + line.ascent());
                for (const QGlyphRun& glyphs : cluster.shape->glyphs)
                    painter.drawGlyphRun(pen, glyphs);
            }
        }

        int caret = context.cursorPosition;
        // Below -1 the position encodes a caret inside the preedit text: -5 with the preedit area
        // at 7 gives 7 - (-5 + 2) = 10.
        const bool composing = caret < -1 && !layout->preeditAreaText().isEmpty();
        if (editable && ((caret >= from && caret < from + length) || composing)) {
            caret = composing ? layout->preeditAreaPosition() - (caret + 2) : caret - from;
            layout->drawCursor(&painter, at, caret, cursorWidth());
        }
        // False keeps the walk going through the remaining blocks.
        return false;
    });
    return true;
}

}  // namespace ostrel
