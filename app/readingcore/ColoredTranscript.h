#pragma once

// The payload coloured for the raw view: line kinds, flagged spans and redacted marks.

#include "app/readingcore/StyledText.h"
#include "app/readingcore/SurfaceText.h"

#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Made once per render and never changed; two of them are compared by identity.
class ColoredTranscript final : public SurfaceText, public std::enable_shared_from_this<ColoredTranscript> {
public:
    ColoredTranscript(StyledText attributed, std::shared_ptr<const Transcript::RenderResult> render,
                      std::optional<std::string> conversationID);

    const StyledText& attributed() const { return attributed_; }
    const U16String& text() const { return attributed_.text; }
    const std::shared_ptr<const Transcript::RenderResult>& render() const { return render_; }
    const std::optional<std::string>& conversationID() const { return conversationID_; }

    const StyledText& styled() const override { return attributed_; }
    std::shared_ptr<const ColoredTranscript> source() const override { return shared_from_this(); }
    std::optional<UnitRange> docRange(UnitRange output) const override { return output; }
    std::optional<UnitRange> outputRange(UnitRange doc) const override { return doc; }
    std::optional<U16String> outputText(UnitRange) const override { return std::nullopt; }

private:
    StyledText attributed_;
    std::shared_ptr<const Transcript::RenderResult> render_;
    std::optional<std::string> conversationID_;
};

namespace TranscriptColorizer {

// The coloured payload: the whole text in the raw body role, each tagged line's run in its
// role, then the flagged spans and then the redacted marks (each clamped to the text), so
// that a redaction inside a flagged span keeps the highlight but is struck and linked.
// Pure; runs on any thread.
StyledText colorize(U16View text, const std::vector<Transcript::RedactedMark>& redactedMarks,
                    const std::vector<Transcript::HighlightMark>& highlightMarks);

}  // namespace TranscriptColorizer

}  // namespace ostrel
