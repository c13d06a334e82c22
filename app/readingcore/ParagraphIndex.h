#pragma once

// The paragraphs of a long shown text with their heights, so that a view can place any of
// them and find the one at a height without laying out the others. A paragraph longer than
// `longestPiece` units is held as several pieces, each laid out on its own, so that no single
// layout of a huge line holds up the window.

#include "app/readingcore/Runs.h"

#include "ostrelkit/base/Text.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ostrel {

// Where a text's paragraphs and their pieces lie: made once per text and never changed, so
// that the view and its measuring thread share one copy however often the heights change.
class ParagraphPieces {
public:
    enum class Breaks {
        lineFeeds,      // the reading page: a paragraph ends at LF; U+2028 breaks a line inside it
        allTerminators  // the raw text: a paragraph per line, whatever ends it
    };

    // A text longer than this many units per thread is walked in parts on several threads.
    static constexpr int64_t unitsPerPart = int64_t{1} << 20;

    ParagraphPieces() = default;
    // `threads` 0: one per processor.
    ParagraphPieces(U16View text, Breaks breaks, int64_t longestPiece, unsigned threads = 0);

    size_t size() const { return starts_.size(); }
    UnitRange range(size_t index) const { return {starts_[index], lengths_[index]}; }
    bool continuesParagraph(size_t index) const { return (flags_[index] & continues) != 0; }
    bool paragraphGoesOn(size_t index) const { return (flags_[index] & goesOn) != 0; }
    UnitRange paragraphRange(size_t index) const;
    size_t paragraphAt(int64_t position) const;

private:
    static constexpr uint8_t continues = 1;
    static constexpr uint8_t goesOn = 2;

    static bool endsParagraph(char16_t unit, Breaks breaks);
    void addParagraph(U16View text, int64_t start, int64_t end, int64_t longestPiece);
    // The pieces of the paragraphs in [from, to); `last`: the part that ends the text.
    void addPart(U16View text, int64_t from, int64_t to, Breaks breaks, int64_t longestPiece, bool last);

    std::vector<int64_t> starts_;
    std::vector<int64_t> lengths_;
    std::vector<uint8_t> flags_;
};

class ParagraphIndex {
public:
    using Breaks = ParagraphPieces::Breaks;

    // Long enough that no ordinary message is cut, short enough to lay out in a few milliseconds.
    static constexpr int64_t defaultLongestPiece = 4096;

    ParagraphIndex() = default;
    ParagraphIndex(U16View text, Breaks breaks, int64_t longestPiece = defaultLongestPiece);
    // An index of pieces already made (another width's heights for the same text), no heights yet.
    explicit ParagraphIndex(std::shared_ptr<const ParagraphPieces> pieces);

    // The entries are the pieces; for all but huge paragraphs a piece is the whole paragraph.
    size_t size() const { return pieces_->size(); }
    // The piece's units, its terminator left out.
    UnitRange range(size_t index) const { return pieces_->range(index); }
    // Whether the piece carries on a paragraph begun before it, and whether the paragraph
    // carries on in the next piece.
    bool continuesParagraph(size_t index) const { return pieces_->continuesParagraph(index); }
    bool paragraphGoesOn(size_t index) const { return pieces_->paragraphGoesOn(index); }
    // The whole paragraph the piece belongs to, its terminator left out.
    UnitRange paragraphRange(size_t index) const { return pieces_->paragraphRange(index); }
    // The piece that holds a position (a terminator belongs to the piece it ends).
    size_t paragraphAt(int64_t position) const { return pieces_->paragraphAt(position); }
    // The pieces alone, shared by every copy of this index.
    const std::shared_ptr<const ParagraphPieces>& pieces() const { return pieces_; }

    double height(size_t index) const { return heights_[index]; }
    bool isExact(size_t index) const { return exact_[index] != 0; }
    // Sets a height; an exact one is kept until the paragraph changes.
    void setHeight(size_t index, double height, bool exact);
    // Sets every height at once, none of them exact (one height per piece).
    void assignEstimates(std::vector<double> heights);
    // Takes the exact heights of another index's pieces, each pair naming a piece here and
    // the piece there whose height it has; pieces not exact there keep their heights here.
    void takeExactHeights(const ParagraphIndex& from, const std::vector<std::pair<size_t, size_t>>& pairs);
    // The top of a paragraph, and the height of all of them.
    double top(size_t index) const;
    double totalHeight() const { return top(size()); }
    // The paragraph at a height (the last one for heights past the end).
    size_t paragraphAtHeight(double y) const;
    // The first paragraph without an exact height at or after `from`, or size().
    size_t nextInexact(size_t from) const;

private:
    void add(size_t index, double delta);
    void sumHeights();

    std::shared_ptr<const ParagraphPieces> pieces_ = std::make_shared<const ParagraphPieces>();
    std::vector<double> heights_;
    std::vector<uint8_t> exact_;
    std::vector<double> tree_;  // Fenwick sums of the heights
};

}  // namespace ostrel
