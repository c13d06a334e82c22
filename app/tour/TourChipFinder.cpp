/*
 * Walks the shown paragraphs in order, turns each flagged chip's text range into a rectangle and
 * takes the first that fits whole inside the uncovered band. The search works in the viewport's
 * coordinates, and only the final result is moved into those of the asking widget. Paragraphs come
 * through a callback, so the search itself needs no view.
 */
#include "app/tour/TourChipFinder.h"

#include "app/reading/TranscriptTextView.h"

#include <QTextLayout>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace ostrel {

QRectF TourChipFinder::band(double width, double height, double hiddenTop, double hiddenBottom)
{
    // With a height of 600, 50 covered above and 40 below, the band runs from 46 to 556, while the
    // bottom cover starts at 560.
    return {0, hiddenTop - bandSlack, width, height - hiddenTop - hiddenBottom};
}

std::optional<QRectF> TourChipFinder::firstVisibleFlagged(const StyledText& text, const QRectF& band,
                                                          const Paragraphs& paragraphs)
{
    std::optional<QRectF> found;
    paragraphs([&](const Paragraph& paragraph) {
        for (const Run<ChipStyle>& chip : text.chips.within(paragraph.range.location, paragraph.range.length)) {
            if (chip.value != ChipStyle::flagged)
                continue;
            // Chips count from the start of the whole text and layouts from their paragraph: a
            // chip at 120 to 130 in a paragraph starting at 100 becomes 20 to 30.
            const int first = static_cast<int>(chip.location - paragraph.range.location);
            const int end = static_cast<int>(chip.end() - paragraph.range.location);
            QRectF united;
            for (int i = 0; i < paragraph.layout->lineCount(); ++i) {
                const QTextLine line = paragraph.layout->lineAt(i);
                // Each line contributes its own part, so a chip wrapped over two lines gets one
                // rectangle around both.
                const int from = std::max(first, line.textStart());
                const int to = std::min(end, line.textStart() + line.textLength());
                if (to <= from)
                    continue;
                const double x0 = line.cursorToX(from);
                const double x1 = line.cursorToX(to);
                // In right-to-left text the end can lie left of the start, hence the minimum and
                // the absolute width.
                const QRectF segment(std::min(x0, x1), line.y(), std::abs(x1 - x0), line.height());
                united = united.isNull() ? segment : united.united(segment);
            }
            if (united.isNull())
                continue;  // not laid out
            const QRectF rect = united.translated(paragraph.origin);
            if (band.contains(rect)) {
                found = rect;
                return false;
            }
            if (band.bottom() < rect.top())
                return false;  // this chip and every later one lie below the band
        }
        return true;
    });
    return found;
}

std::optional<QRectF> TourChipFinder::visibleFlaggedChip(TranscriptTextView* view, const QWidget* into)
{
    if (view == nullptr || !view->text() || into == nullptr)
        return std::nullopt;
    QWidget* viewport = view->viewport();
    const QRectF visible = band(viewport->width(), viewport->height(), view->topInset(), view->bottomInset());
    const StyledText& styled = view->text()->styled();
    const std::optional<QRectF> chip =
        firstVisibleFlagged(styled, visible, [&](const std::function<bool(const Paragraph&)>& visit) {
            view->eachShownParagraph(visible.top(), visible.bottom(),
                                     [&](UnitRange range, const QTextLayout& layout, QPointF origin) {
                                         return visit(Paragraph{range, &layout, origin});
                                     });
        });
    // Both positions below are measured through the window, so they compare only within the same
    // one.
    if (!chip || viewport->window() != into->window())
        return std::nullopt;
    const QPointF offset = viewport->mapTo(viewport->window(), QPoint(0, 0)) - into->mapTo(into->window(), QPoint(0, 0));
    return chip->translated(offset);
}

}  // namespace ostrel
