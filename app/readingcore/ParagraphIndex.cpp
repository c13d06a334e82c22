#include "app/readingcore/ParagraphIndex.h"

#include "app/readingcore/TextLines.h"

#include <algorithm>

namespace ostrel {

ParagraphIndex::ParagraphIndex(U16View text, Breaks breaks)
{
    const auto length = static_cast<int64_t>(text.size());
    int64_t start = 0;
    for (int64_t i = 0; i < length; ++i) {
        const char16_t unit = text[static_cast<size_t>(i)];
        const bool ends = breaks == Breaks::lineFeeds ? unit == u'\n' : TextLines::isTerminator(unit);
        if (!ends)
            continue;
        starts_.push_back(start);
        lengths_.push_back(i - start);
        if (breaks == Breaks::allTerminators && unit == u'\r' && i + 1 < length && text[static_cast<size_t>(i + 1)] == u'\n')
            ++i;
        start = i + 1;
    }
    starts_.push_back(start);
    lengths_.push_back(length - start);
    heights_.assign(starts_.size(), 0.0);
    exact_.assign(starts_.size(), 0);
    tree_.assign(starts_.size() + 1, 0.0);
}

size_t ParagraphIndex::paragraphAt(int64_t position) const
{
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), position);
    return it == starts_.begin() ? 0 : static_cast<size_t>(it - starts_.begin()) - 1;
}

void ParagraphIndex::add(size_t index, double delta)
{
    for (size_t i = index + 1; i < tree_.size(); i += i & (~i + 1))
        tree_[i] += delta;
}

void ParagraphIndex::setHeight(size_t index, double height, bool exact)
{
    if (index >= size())
        return;
    add(index, height - heights_[index]);
    heights_[index] = height;
    exact_[index] = exact ? 1 : 0;
}

double ParagraphIndex::top(size_t index) const
{
    double sum = 0;
    for (size_t i = std::min(index, size()); i > 0; i -= i & (~i + 1))
        sum += tree_[i];
    return sum;
}

size_t ParagraphIndex::paragraphAtHeight(double y) const
{
    if (size() == 0)
        return 0;
    // Fenwick descent: the number of paragraphs whose bottoms lie at or above y.
    size_t position = 0;
    size_t step = 1;
    while (step * 2 < tree_.size())
        step *= 2;
    double remaining = y;
    for (; step > 0; step /= 2) {
        const size_t next = position + step;
        if (next < tree_.size() && tree_[next] <= remaining) {
            position = next;
            remaining -= tree_[next];
        }
    }
    return std::min(position, size() - 1);
}

size_t ParagraphIndex::nextInexact(size_t from) const
{
    const auto it = std::find(exact_.begin() + static_cast<std::ptrdiff_t>(std::min(from, size())), exact_.end(), 0);
    return static_cast<size_t>(it - exact_.begin());
}

}  // namespace ostrel
