/*
 * Turns transcript text and its marks into styled text for the raw view, and holds the result
 * together with the render it came from. Colouring first lays down syntax roles over the full
 * length, then writes highlights, strikes and links into run lists of their own. Mark ranges pass
 * through one clamping step before they touch those lists.
 */
#include "app/readingcore/ColoredTranscript.h"

#include "app/readingcore/TranscriptLinks.h"
#include "app/readingcore/TranscriptSyntax.h"

#include <algorithm>

namespace ostrel {

// source() calls shared_from_this(), so an instance must be owned by a shared_ptr before it is
// asked for its source.
ColoredTranscript::ColoredTranscript(StyledText attributed, std::shared_ptr<const Transcript::RenderResult> render,
                                     std::optional<std::string> conversationID)
    : attributed_(std::move(attributed)), render_(std::move(render)), conversationID_(std::move(conversationID))
{
}

namespace TranscriptColorizer {

namespace {

// A mark's range inside a text of `length` units, nothing when none of it is left.
std::optional<UnitRange> clamped(Transcript::OutputRange range, int64_t length)
{
    if (range.location < 0 || range.location >= length)
        return std::nullopt;
    // Compares against the room left instead of adding first, so a huge length cannot overflow.
    // With 10 units, a mark at 7 of length 5 exceeds the 3 left and becomes {7, 3}.
    const int64_t end = range.length > length - range.location ? length : range.location + range.length;
    // Drops marks of zero or negative length.
    if (end <= range.location)
        return std::nullopt;
    return UnitRange{range.location, end - range.location};
}

TextRole roleOf(TranscriptSyntax::Tag tag)
{
    using Kind = TranscriptSyntax::Tag::Kind;
    switch (tag.kind) {
    case Kind::dayHeader: return TextRole::syntaxDayHeader;
    case Kind::comment: return TextRole::syntaxComment;
    case Kind::time: return TextRole::syntaxTime;
    case Kind::speaker: return tag.isMe ? TextRole::syntaxMe : TextRole::syntaxThem;
    }
    return TextRole::syntaxBody;
}

}  // namespace

StyledText colorize(U16View text, const std::vector<Transcript::RedactedMark>& redactedMarks,
                    const std::vector<Transcript::HighlightMark>& highlightMarks)
{
    StyledText styled;
    styled.text = U16String(text);
    const int64_t length = styled.length();
    // A message line comes to four role runs (time, space, speaker, body): reserving them
    // up front spares copying a list of millions of runs as it grows.
    const auto lineCount = static_cast<size_t>(std::count(text.begin(), text.end(), u'\n'));
    styled.roles.reserve(4 * lineCount + 4);
    int64_t at = 0;
    // Fills the gap before each run with the body role, so runs must come in ascending order
    // without overlap. For runs {0, 5} and {6, 4} in 12 units, the gaps are {5, 1} and, after the
    // loop, {10, 2}.
    TranscriptSyntax::forEachRun(text, [&](const TranscriptSyntax::Run& run) {
        styled.roles.assign(at, run.range.location - at, TextRole::syntaxBody);
        styled.roles.assign(run.range.location, run.range.length, roleOf(run.tag));
        at = run.range.end();
    });
    styled.roles.assign(at, length - at, TextRole::syntaxBody);
    for (const Transcript::HighlightMark& mark : highlightMarks)
        if (const std::optional<UnitRange> range = clamped(mark.outputRange, length))
            styled.highlights.assign(range->location, range->length, mark.category);
    for (const Transcript::RedactedMark& mark : redactedMarks) {
        const std::optional<UnitRange> range = clamped(mark.outputRange, length);
        if (!range)
            continue;
        styled.struck.assign(range->location, range->length, true);
        // A mark that yields no URL is still struck, just not linked.
        if (const std::optional<std::string> link = RedactionLink::url(mark))
            styled.links.assign(range->location, range->length, *link);
    }
    return styled;
}

}  // namespace TranscriptColorizer

}  // namespace ostrel
