#pragma once

// The text transcript with the positions of its bodies, redactions and flagged items.

#include "ostrelkit/redaction/OffsetMap.h"
#include "ostrelkit/redaction/Redaction.h"
#include "ostrelkit/detection/SecretCategory.h"
#include "ostrelkit/base/Text.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::Transcript {

// A range of the transcript text: location and length in UTF-16 code units.
struct OutputRange {
    int64_t location = 0;
    int64_t length = 0;

    constexpr int64_t end() const { return location + length; }
    bool operator==(const OutputRange&) const = default;
};

// Where one message body stands in the text: after the line prefix (time, speaker, ": "),
// over the body as written with its continuation indents, without the reaction suffix.
struct RenderSpan {
    std::string guid;
    OutputRange outputBody;
    bool operator==(const RenderSpan&) const = default;
};

// A "[redacted]" token in a body, with the redaction of the merged source range it
// replaces; or a whole note for wholly redacted messages, with the whole-message
// redaction of the run's first message.
struct RedactedMark {
    OutputRange outputRange;
    Redaction redaction;
    bool operator==(const RedactedMark&) const = default;
};

// One visible flagged item as written.
struct HighlightMark {
    OutputRange outputRange;
    SecretCategory category = SecretCategory::password;
    bool operator==(const HighlightMark&) const = default;
};

// The text transcript together with the position of every body, redaction token and
// flagged item in it, and for each written body the map between its source and output
// offsets. A transcript can hold hundreds of thousands of bodies, so a body whose map is a
// plain copy (no replacement, no line feed) keeps no map: its span has all it takes.
class RenderResult {
public:
    RenderResult() = default;
    RenderResult(U16String text, std::vector<RenderSpan> spans, std::vector<RedactedMark> redactedMarks,
                 std::vector<HighlightMark> highlightMarks, const std::map<std::string, OffsetMap>& bodyMaps);

    static const RenderResult& empty();

    const U16String& text() const { return text_; }
    const std::vector<RenderSpan>& spans() const { return spans_; }
    const std::vector<RedactedMark>& redactedMarks() const { return redactedMarks_; }
    const std::vector<HighlightMark>& highlightMarks() const { return highlightMarks_; }

    // The map of the body written last for this guid; nothing when there is none.
    std::optional<OffsetMap> bodyMap(std::string_view guid) const;
    // Every body map by guid (built on demand).
    std::map<std::string, OffsetMap> bodyMaps() const;

    // A selection of the text back as redactions, at most one a body, in span order: a
    // whole-message redaction for a body that the selection covers, else the source range
    // under the selected part. Prefixes, notes, headers and indents alone give nothing.
    std::vector<Redaction> redactions(OutputRange selection) const;

    // The bytes this result holds, its text included.
    size_t memoryBytes() const;

    bool operator==(const RenderResult& other) const;

private:
    friend class RenderResultBuilder;

    // For one guid: the span whose body was written last under it, and its map: an index
    // into storedMaps_, or plainCopy (the span's own length), or noMap.
    struct MapSlot {
        uint32_t span;
        int32_t map;
    };
    static constexpr int32_t plainCopy = -1;
    static constexpr int32_t noMap = -2;

    const MapSlot* slot(std::string_view guid) const;
    OffsetMap mapOf(const MapSlot& slot) const;
    void index();

    U16String text_;
    std::vector<RenderSpan> spans_;
    std::vector<RedactedMark> redactedMarks_;
    std::vector<HighlightMark> highlightMarks_;
    std::vector<MapSlot> slots_;         // sorted by the guid of their span
    std::vector<OffsetMap> storedMaps_;
    std::map<std::string, OffsetMap, std::less<>> unspannedMaps_;  // maps given without a span
};

// Assembles a result while the text writer appends to it.
class RenderResultBuilder {
public:
    U16String& text() { return result_.text_; }
    void addSpan(RenderSpan span, OffsetMap map);
    // A span whose body was copied as it is: no replacement and no line feed.
    void addPlainSpan(RenderSpan span);
    void addRedactedMark(RedactedMark mark) { result_.redactedMarks_.push_back(std::move(mark)); }
    void addHighlightMark(HighlightMark mark) { result_.highlightMarks_.push_back(std::move(mark)); }
    // Orders the guids of the spans added so far, on the calling thread: a part written on
    // a thread of its own does this there, and the finish() of the builder it is appended
    // to merges the parts' orders instead of sorting all guids again.
    void sortGuids();
    // Appends what each builder assembled, in order, as if it had been written here: its
    // positions move by the text already here. The builders are left empty. The text is
    // copied beside the rest on up to `threads` threads (0: one per processor).
    void append(std::span<RenderResultBuilder> parts, unsigned threads = 1);
    RenderResult finish();

private:
    static uint64_t prefixOf(const std::string& guid);

    // A span's guid keyed for ordering: its first eight bytes, then the whole guid.
    struct Keyed {
        uint64_t prefix;
        uint32_t span;
    };

    RenderResult result_;
    std::vector<int32_t> mapOfSpan_;
    std::vector<uint64_t> prefixOfSpan_;  // each span's guid keyed for the sort of finish()
    // The keys of the first spans in runs, each run in order; `sortedEnds_` ends each run.
    // They serve finish() only while they cover every span.
    std::vector<Keyed> sorted_;
    std::vector<size_t> sortedEnds_;
};

}  // namespace ostrel::Transcript
