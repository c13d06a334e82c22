#pragma once

// A text the transcript surface shows, with its map between shown and transcript positions.

#include "app/readingcore/StyledText.h"

#include <memory>
#include <optional>

namespace ostrel {

class ColoredTranscript;

class SurfaceText {
public:
    virtual ~SurfaceText() = default;

    // The text to show.
    virtual const StyledText& styled() const = 0;
    // The coloured transcript it was made from.
    virtual std::shared_ptr<const ColoredTranscript> source() const = 0;
    // The shown range of a transcript range, nothing when it cannot be mapped.
    virtual std::optional<UnitRange> docRange(UnitRange output) const = 0;
    // The transcript range behind a shown range, nothing when there is none.
    virtual std::optional<UnitRange> outputRange(UnitRange doc) const = 0;
    // The transcript range a selection of the shown range stands for: as outputRange, but
    // shown text that copies nothing (a heading, a name) stands for the transcript's text
    // that it was made from, so that what can be said about that text is said about it.
    virtual std::optional<UnitRange> selectedOutput(UnitRange doc) const { return outputRange(doc); }
    // The transcript text behind a shown range; nothing when the shown text is the
    // transcript's own.
    virtual std::optional<U16String> outputText(UnitRange doc) const = 0;
};

}  // namespace ostrel
