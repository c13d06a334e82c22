// Blocks placed on pages, with a cursor at the lowest point used on the current page.

#include "app/documents/PDFRenderer.h"

#include "ostrelkit/base/WorkStop.h"

#include <cmath>

namespace ostrel::PDFRenderer {
namespace {

class Paginator {
public:
    std::vector<Page> pages;
    Page current;
    double cursor = textTop;

    void closePage()
    {
        pages.push_back(std::move(current));
        current.clear();
        cursor = textTop;
    }

    bool pageIsFresh() const { return current.empty() && cursor == textTop; }

    void place(size_t index, const Block& block, const std::vector<Line>& lines)
    {
        if (block.isHeader && !current.empty() && cursor - block.spacingBefore - headingKeepRoom < textBottom)
            closePage();
        if (!pageIsFresh())
            cursor -= block.spacingBefore;
        if (lines.empty()) {
            // An empty text takes no room but keeps its place in the drawing order.
            current.push_back({index, 0, 0, {columnLeft, cursor, columnWidth, 0}});
            return;
        }
        size_t next = 0;
        while (next < lines.size()) {
            double available = cursor - textBottom;
            if (available <= leastRoom) {
                closePage();
                available = cursor - textBottom;
            }
            double needed = 0;
            size_t count = 0;
            while (next + count < lines.size() && needed + lines[next + count].height <= available)
                needed += lines[next + count++].height;
            if (count == 0) {
                if (!current.empty()) {
                    closePage();
                    continue;
                }
                // Not even one line fits on an empty page: it takes that line anyway, so no
                // text is ever left out.
                needed = lines[next].height;
                count = 1;
            }
            const double used = std::min(std::ceil(needed), available);
            cursor -= used;
            current.push_back({index, next, count, {columnLeft, cursor, columnWidth, used}});
            next += count;
            if (next < lines.size())
                closePage();
        }
    }
};

}  // namespace

std::vector<Page> paginate(std::span<const Block> blocks, const LineLayout& lines)
{
    Paginator paginator;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Laying out a long history's lines is most of a PDF's time.
        WorkStop::check();
        paginator.place(i, blocks[i], lines(blocks[i]));
    }
    if (!paginator.current.empty() || paginator.pages.empty())
        paginator.closePage();
    return std::move(paginator.pages);
}

}  // namespace ostrel::PDFRenderer
