/*
 * Colours a payload in one pass, or cuts it into pieces that are coloured side by side and joined.
 * The cuts are chosen first so that no mark is split, then the marks are dealt out to the pieces
 * and made relative to them. Each task colours its slice into its own slot, and the runs are
 * appended with the piece's start as offset. The tasks share the text, starts and marks for
 * reading alone.
 */
#include "app/model/PayloadColoring.h"

#include "app/readingcore/ColoredTranscript.h"

#include "ostrelkit/base/ParallelTasks.h"

#include <algorithm>

namespace ostrel {
namespace {

struct Marks {
    std::vector<Transcript::RedactedMark> redacted;
    std::vector<Transcript::HighlightMark> highlighted;
};

// Whether a mark covers the position, as far as it lies in a text of `length` units.
bool covers(const Transcript::OutputRange& range, int64_t position, int64_t length)
{
    // A negative length counts as zero, and the end is held to the text, so a mark that runs past
    // the payload cannot push a cut beyond it.
    const int64_t end = std::min(range.location + std::max<int64_t>(range.length, 0), length);
    // The left side is strict: a cut exactly at a mark's start does not split it.
    return range.location < position && position < end;
}

// The first unit of each piece: a line start at or after an even share of the text, moved
// past any mark that holds it, so that every line and every mark falls in one piece.
std::vector<int64_t> pieceStarts(U16View text, size_t pieces, const Transcript::RenderResult* render)
{
    std::vector<int64_t> starts{0};
    const auto length = static_cast<int64_t>(text.size());
    for (size_t k = 1; k < pieces; ++k) {
        // 100 units in 4 pieces aim at 25, 50 and 75. The lower bound keeps the starts strictly
        // rising when a long line or mark pushed the last cut past this share.
        int64_t at = std::max(starts.back() + 1, static_cast<int64_t>(k * static_cast<size_t>(length) / pieces));
        // The end of a mark may lie mid-line, and the next line start may lie in another mark, so
        // both steps repeat until no mark holds the cut. Each move goes forward, so the loop ends.
        for (bool moved = true; moved && at < length;) {
            // Searching from one unit earlier leaves a position that is already a line start where
            // it is.
            const size_t feed = text.find(u'\n', static_cast<size_t>(at - 1));
            at = feed == U16View::npos ? length : static_cast<int64_t>(feed) + 1;
            moved = false;
            if (render == nullptr || at >= length)
                break;
            for (const Transcript::RedactedMark& mark : render->redactedMarks())
                if (covers(mark.outputRange, at, length)) {
                    at = std::min(mark.outputRange.end(), length);
                    moved = true;
                }
            for (const Transcript::HighlightMark& mark : render->highlightMarks())
                if (covers(mark.outputRange, at, length)) {
                    at = std::min(mark.outputRange.end(), length);
                    moved = true;
                }
        }
        // A cut at the end would open an empty piece, so fewer starts than asked for may come
        // back. Empty text gives the single start 0.
        if (at >= length)
            break;
        starts.push_back(at);
    }
    return starts;
}

// Each mark in the piece where it starts, in its list's order, placed from the piece's start.
std::vector<Marks> marksByPiece(const std::vector<int64_t>& starts, const Transcript::RenderResult* render)
{
    std::vector<Marks> marks(starts.size());
    if (render == nullptr)
        return marks;
    const auto pieceOf = [&](int64_t location) {
        // The piece is the one before the first start beyond the location: with starts 0, 40 and
        // 90, marks at 40 and at 89 both go to piece 1.
        const auto after = std::upper_bound(starts.begin(), starts.end(), location);
        return after == starts.begin() ? size_t{0} : static_cast<size_t>(after - starts.begin() - 1);
    };
    for (Transcript::RedactedMark mark : render->redactedMarks()) {
        const size_t piece = pieceOf(mark.outputRange.location);
        mark.outputRange.location -= starts[piece];
        marks[piece].redacted.push_back(std::move(mark));
    }
    for (Transcript::HighlightMark mark : render->highlightMarks()) {
        const size_t piece = pieceOf(mark.outputRange.location);
        mark.outputRange.location -= starts[piece];
        marks[piece].highlighted.push_back(mark);
    }
    return marks;
}

template <class Value>
void appendRuns(std::vector<StyledText>& pieces, const std::vector<int64_t>& starts, Runs<Value> StyledText::*runs,
                StyledText& into)
{
    // Counting first lets the target reserve once. Each piece gives up its runs as soon as they
    // are appended, which limits what is held twice.
    size_t count = 0;
    for (const StyledText& piece : pieces)
        count += (piece.*runs).size();
    (into.*runs).reserve(count);
    for (size_t i = 0; i < pieces.size(); ++i) {
        (into.*runs).append(pieces[i].*runs, starts[i]);
        pieces[i].*runs = Runs<Value>();
    }
}

}  // namespace

std::shared_ptr<const ColoredTranscript> colorPayload(U16String payload,
                                                      std::shared_ptr<const Transcript::RenderResult> render,
                                                      const std::optional<std::string>& conversationID,
                                                      size_t pieces, unsigned threads)
{
    static const std::vector<Transcript::RedactedMark> noRedactions;
    static const std::vector<Transcript::HighlightMark> noHighlights;
    // This view and the slices below point into the payload, so it may be moved into the result
    // only after the last colouring.
    const U16View text = payload;
    const std::vector<int64_t> starts = pieceStarts(text, pieces, render.get());
    if (starts.size() == 1) {
        StyledText colored = TranscriptColorizer::colorize(text, render ? render->redactedMarks() : noRedactions,
                                                           render ? render->highlightMarks() : noHighlights);
        return std::make_shared<const ColoredTranscript>(std::move(colored), std::move(render), conversationID);
    }

    const std::vector<Marks> marks = marksByPiece(starts, render.get());
    std::vector<StyledText> colored(starts.size());
    // Each task writes just its own element, and the vector keeps its size, so no lock is needed.
    // The joining below relies on every task having ended.
    runTasks(starts.size(), threads, [&](size_t i) {
        const int64_t end = i + 1 < starts.size() ? starts[i + 1] : static_cast<int64_t>(text.size());
        colored[i] = TranscriptColorizer::colorize(
            text.substr(static_cast<size_t>(starts[i]), static_cast<size_t>(end - starts[i])), marks[i].redacted,
            marks[i].highlighted);
        // The joined result takes the whole payload as its text, so the piece's own text is
        // dropped here.
        colored[i].text = U16String();
    });
    StyledText joined;
    appendRuns(colored, starts, &StyledText::roles, joined);
    appendRuns(colored, starts, &StyledText::chips, joined);
    appendRuns(colored, starts, &StyledText::links, joined);
    appendRuns(colored, starts, &StyledText::tooltips, joined);
    appendRuns(colored, starts, &StyledText::highlights, joined);
    appendRuns(colored, starts, &StyledText::struck, joined);
    appendRuns(colored, starts, &StyledText::wideKern, joined);
    joined.text = std::move(payload);
    return std::make_shared<const ColoredTranscript>(std::move(joined), std::move(render), conversationID);
}

}  // namespace ostrel
