#pragma once

// The paragraphs of a long shown text with their heights, so that a view can place any of
// them and find the one at a height without laying out the others.

#include "app/readingcore/Runs.h"

#include "ostrelkit/base/Text.h"

#include <cstdint>
#include <vector>

namespace ostrel {

class ParagraphIndex {
public:
    enum class Breaks {
        lineFeeds,      // the reading page: a paragraph ends at LF; U+2028 breaks a line inside it
        allTerminators  // the raw text: a paragraph per line, whatever ends it
    };

    ParagraphIndex() = default;
    ParagraphIndex(U16View text, Breaks breaks);

    size_t size() const { return starts_.size(); }
    // The paragraph's units, its terminator left out.
    UnitRange range(size_t index) const { return {starts_[index], lengths_[index]}; }
    // The paragraph that holds a position (a terminator belongs to the paragraph it ends).
    size_t paragraphAt(int64_t position) const;

    double height(size_t index) const { return heights_[index]; }
    bool isExact(size_t index) const { return exact_[index] != 0; }
    // Sets a height; an exact one is kept until the paragraph changes.
    void setHeight(size_t index, double height, bool exact);
    // The top of a paragraph, and the height of all of them.
    double top(size_t index) const;
    double totalHeight() const { return top(size()); }
    // The paragraph at a height (the last one for heights past the end).
    size_t paragraphAtHeight(double y) const;
    // The first paragraph without an exact height at or after `from`, or size().
    size_t nextInexact(size_t from) const;

private:
    void add(size_t index, double delta);

    std::vector<int64_t> starts_;
    std::vector<int64_t> lengths_;
    std::vector<double> heights_;
    std::vector<uint8_t> exact_;
    std::vector<double> tree_;  // Fenwick sums of the heights
};

}  // namespace ostrel
