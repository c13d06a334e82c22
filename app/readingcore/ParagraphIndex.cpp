#include "app/readingcore/ParagraphIndex.h"

#include "app/readingcore/TextLines.h"

#include "ostrelkit/base/ParallelTasks.h"

#include <algorithm>

namespace ostrel {

namespace {

// The first unit in [from, to) that ends a paragraph, or `to`.
int64_t nextBreak(U16View text, int64_t from, int64_t to, ParagraphPieces::Breaks breaks)
{
    return breaks == ParagraphPieces::Breaks::lineFeeds ? TextLines::nextLineFeed(text, from, to)
                                                        : TextLines::nextTerminator(text, from, to);
}

bool isSpace(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\u3000';
}

// Where a piece of a long paragraph that starts at `start` ends: after the last space in
// its second half, so that words stay whole, else at the limit, never between the two
// halves of a surrogate pair.
int64_t pieceEnd(U16View text, int64_t start, int64_t longestPiece)
{
    const int64_t limit = start + longestPiece;
    for (int64_t i = limit; i > start + longestPiece / 2; --i) {
        if (isSpace(text[static_cast<size_t>(i - 1)]))
            return i;
    }
    const auto unit = [&](int64_t i) { return text[static_cast<size_t>(i)]; };
    if (unit(limit) >= 0xDC00 && unit(limit) <= 0xDFFF && unit(limit - 1) >= 0xD800 && unit(limit - 1) <= 0xDBFF)
        return limit - 1;
    return limit;
}

}  // namespace

void ParagraphPieces::addParagraph(U16View text, int64_t start, int64_t end, int64_t longestPiece)
{
    uint8_t flags = 0;
    while (end - start > longestPiece) {
        const int64_t cut = pieceEnd(text, start, longestPiece);
        starts_.push_back(start);
        lengths_.push_back(cut - start);
        flags_.push_back(flags | goesOn);
        flags = continues;
        start = cut;
    }
    starts_.push_back(start);
    lengths_.push_back(end - start);
    flags_.push_back(flags);
}

bool ParagraphPieces::endsParagraph(char16_t unit, Breaks breaks)
{
    return breaks == Breaks::lineFeeds ? unit == u'\n' : TextLines::isTerminator(unit);
}

void ParagraphPieces::addPart(U16View text, int64_t from, int64_t to, Breaks breaks, int64_t longestPiece,
                              bool last)
{
    // Counted first so that the lists are written once, not copied as they grow: fresh
    // memory is what a long text's index costs most.
    size_t paragraphs = 0;
    for (int64_t i = nextBreak(text, from, to, breaks); i < to; i = nextBreak(text, i + 1, to, breaks))
        ++paragraphs;
    starts_.reserve(starts_.size() + paragraphs + 1);
    lengths_.reserve(lengths_.size() + paragraphs + 1);
    flags_.reserve(flags_.size() + paragraphs + 1);
    int64_t start = from;
    for (int64_t i = nextBreak(text, from, to, breaks); i < to; i = nextBreak(text, i + 1, to, breaks)) {
        const char16_t unit = text[static_cast<size_t>(i)];
        addParagraph(text, start, i, longestPiece);
        if (breaks == Breaks::allTerminators && unit == u'\r' && i + 1 < to && text[static_cast<size_t>(i + 1)] == u'\n')
            ++i;
        start = i + 1;
    }
    // A part before the last ends just after a break: its last paragraph is done.
    if (last)
        addParagraph(text, start, to, longestPiece);
}

ParagraphPieces::ParagraphPieces(U16View text, Breaks breaks, int64_t longestPiece, unsigned threads)
{
    longestPiece = std::max<int64_t>(longestPiece, 2);
    const auto length = static_cast<int64_t>(text.size());
    const unsigned available = threads == 0 ? defaultThreadCount() : threads;
    const auto parts = static_cast<int64_t>(std::min<int64_t>(available, length / unitsPerPart));
    if (parts <= 1) {
        addPart(text, 0, length, breaks, longestPiece, true);
        return;
    }
    // A long text is cut into parts just after a break, each walked on a thread of its own;
    // the parts' pieces, joined in order, are the pieces of one walk over the whole text.
    std::vector<int64_t> cuts{0};
    for (int64_t k = 1; k < parts; ++k) {
        int64_t at = std::max(cuts.back(), length * k / parts);
        while (at < length && !endsParagraph(text[static_cast<size_t>(at)], breaks))
            ++at;
        if (at >= length)
            break;
        // Past the break, and past the line feed of a CR LF pair.
        if (breaks == Breaks::allTerminators && text[static_cast<size_t>(at)] == u'\r' && at + 1 < length &&
            text[static_cast<size_t>(at + 1)] == u'\n')
            ++at;
        if (at + 1 > cuts.back())
            cuts.push_back(at + 1);
    }
    cuts.push_back(length);
    std::vector<ParagraphPieces> pieces(cuts.size() - 1);
    runTasks(pieces.size(), static_cast<unsigned>(pieces.size()), [&](size_t i) {
        pieces[i].addPart(text, cuts[i], cuts[i + 1], breaks, longestPiece, i + 1 == pieces.size());
    });
    size_t total = 0;
    for (const ParagraphPieces& part : pieces)
        total += part.size();
    starts_.reserve(total);
    lengths_.reserve(total);
    flags_.reserve(total);
    for (const ParagraphPieces& part : pieces) {
        starts_.insert(starts_.end(), part.starts_.begin(), part.starts_.end());
        lengths_.insert(lengths_.end(), part.lengths_.begin(), part.lengths_.end());
        flags_.insert(flags_.end(), part.flags_.begin(), part.flags_.end());
    }
}

ParagraphIndex::ParagraphIndex(U16View text, Breaks breaks, int64_t longestPiece)
    : pieces_(std::make_shared<const ParagraphPieces>(text, breaks, longestPiece))
{
    heights_.assign(size(), 0.0);
    exact_.assign(size(), 0);
    tree_.assign(size() + 1, 0.0);
}

ParagraphIndex::ParagraphIndex(std::shared_ptr<const ParagraphPieces> pieces) : pieces_(std::move(pieces))
{
    heights_.assign(size(), 0.0);
    exact_.assign(size(), 0);
    tree_.assign(size() + 1, 0.0);
}

UnitRange ParagraphPieces::paragraphRange(size_t index) const
{
    size_t first = index;
    while (first > 0 && continuesParagraph(first))
        --first;
    size_t last = index;
    while (last + 1 < size() && paragraphGoesOn(last))
        ++last;
    return {starts_[first], starts_[last] + lengths_[last] - starts_[first]};
}

size_t ParagraphPieces::paragraphAt(int64_t position) const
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

void ParagraphIndex::assignEstimates(std::vector<double> heights)
{
    heights.resize(size(), 0.0);
    heights_ = std::move(heights);
    exact_.assign(size(), 0);
    sumHeights();
}

void ParagraphIndex::takeExactHeights(const ParagraphIndex& from,
                                      const std::vector<std::pair<size_t, size_t>>& pairs)
{
    // One pass over the pairs and one over the sums: a height at a time would walk the
    // sums once for each.
    for (const auto& [here, there] : pairs) {
        if (here >= size() || there >= from.size() || !from.isExact(there))
            continue;
        heights_[here] = from.height(there);
        exact_[here] = 1;
    }
    sumHeights();
}

void ParagraphIndex::sumHeights()
{
    // Each node takes its own height, then hands its sum on to its parent.
    tree_.assign(size() + 1, 0.0);
    for (size_t i = 1; i < tree_.size(); ++i) {
        tree_[i] += heights_[i - 1];
        const size_t parent = i + (i & (~i + 1));
        if (parent < tree_.size())
            tree_[parent] += tree_[i];
    }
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
