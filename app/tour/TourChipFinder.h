#pragma once

// Finds the first flagged item's chip that is wholly visible in the transcript, for the
// tour's reading step. It looks only at the paragraphs that meet the visible band.

#include "app/readingcore/StyledText.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

class QTextLayout;
class QWidget;

namespace ostrel {

class TranscriptTextView;

struct TourChipFinder {
    // The band overlaps the top chrome by this much and ends as far above the bottom chrome.
    static constexpr double bandSlack = 4;

    // A shown paragraph: its text range, its layout and where the layout stands.
    struct Paragraph {
        UnitRange range;
        const QTextLayout* layout = nullptr;
        QPointF origin;
    };
    // Calls its argument with each paragraph that meets the band, in order, until it returns false.
    using Paragraphs = std::function<void(const std::function<bool(const Paragraph&)>&)>;

    // The visible band of a viewport of `height` whose top `hiddenTop` and bottom
    // `hiddenBottom` points are covered.
    static QRectF band(double width, double height, double hiddenTop, double hiddenBottom);
    // The rectangle of the first flagged chip wholly inside `band`, in the paragraphs'
    // coordinates; the search ends at the first chip below the band.
    static std::optional<QRectF> firstVisibleFlagged(const StyledText& text, const QRectF& band,
                                                     const Paragraphs& paragraphs);
    // The chip of a transcript view, in `into`'s coordinates; nothing without a text or chip.
    static std::optional<QRectF> visibleFlaggedChip(TranscriptTextView* view, const QWidget* into);
};

}  // namespace ostrel
