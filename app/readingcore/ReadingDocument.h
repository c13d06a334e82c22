#pragma once

// The typeset reading page of a coloured transcript, with its map to transcript positions.

#include "app/readingcore/ColoredTranscript.h"
#include "app/readingcore/StyledText.h"
#include "app/readingcore/SurfaceText.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

// Which page units copy which payload units: segment i is `lengths[i]` units at
// `docStarts[i]` on the page and at `outStarts[i]` in the payload. Both starts increase,
// every length is at least 1 and no two segments overlap on either side.
struct SegmentMap {
    std::vector<int64_t> docStarts;
    std::vector<int64_t> outStarts;
    std::vector<int64_t> lengths;

    // A payload range on the page: a position in made-up text snaps forward to the next
    // copied unit, an end in made-up text back to the end of the copied text before it.
    std::optional<UnitRange> docRange(UnitRange output) const { return map(output, outStarts, docStarts); }
    std::optional<UnitRange> outputRange(UnitRange doc) const { return map(doc, docStarts, outStarts); }
    // A page range as a selection: made-up text alone (a title, a name, a time, a day
    // heading) stands for the payload between the copied text around it, which holds what
    // it was made from; anything else as outputRange.
    std::optional<UnitRange> selectedOutput(UnitRange doc) const;

    bool operator==(const SegmentMap&) const = default;

private:
    std::optional<UnitRange> map(UnitRange range, const std::vector<int64_t>& from,
                                 const std::vector<int64_t>& to) const;
};

// Immutable once built; shared with the main thread as a whole.
class ReadingDocument final : public SurfaceText {
public:
    ReadingDocument(StyledText attributed, std::shared_ptr<const ColoredTranscript> source, SegmentMap map);

    const StyledText& attributed() const { return attributed_; }
    const U16String& payload() const { return source_->text(); }
    const SegmentMap& segments() const { return map_; }

    const StyledText& styled() const override { return attributed_; }
    std::shared_ptr<const ColoredTranscript> source() const override { return source_; }
    std::optional<UnitRange> docRange(UnitRange output) const override { return map_.docRange(output); }
    std::optional<UnitRange> outputRange(UnitRange doc) const override { return map_.outputRange(doc); }
    std::optional<UnitRange> selectedOutput(UnitRange doc) const override { return map_.selectedOutput(doc); }
    std::optional<U16String> outputText(UnitRange doc) const override;

private:
    StyledText attributed_;
    std::shared_ptr<const ColoredTranscript> source_;
    SegmentMap map_;
};

namespace ReadingBuilder {

inline constexpr int64_t oneLineChipLimit = 48;

// The chip tooltips.
inline constexpr std::u16string_view invisibleInkTooltip =
    u"Sent with Invisible Ink. The sender hid it. Click to redact it.";
inline constexpr std::u16string_view flaggedTooltip = u"Flagged as sensitive. Click to redact it.";
inline constexpr std::u16string_view redactedTooltip = u"Redacted. Click to put it back.";

// The whole page. Chunks are laid out on up to `threads` threads (0: one per processor).
// When `stop` answered true on the way, some chunks are cut short and the caller must drop
// the result.
std::shared_ptr<const ReadingDocument> build(const std::shared_ptr<const ColoredTranscript>& colored,
                                             int64_t transcriptLength, const U16String& title,
                                             const U16String& subtitle, const std::optional<U16String>& themName,
                                             const std::function<bool()>& stop, unsigned threads = 0);

// Makes the range's spaces and hyphens unbreakable and widens the spacing around it.
void keepChipOnOneLine(StyledText& doc, UnitRange range);

}  // namespace ReadingBuilder

}  // namespace ostrel
