#include "app/reading/TranscriptTextView.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace ostrel {

// A text dense with colour emoji takes tens of milliseconds to lay out and draw the first time:
// every distinct emoji is decoded when it is shaped and again when Qt first renders it into its
// glyph cache. Done in one paint, that holds the GUI thread for all of it; done here, it is cut
// into slices with the event loop's other work in between, and the paint that shows the screen
// finds everything ready.

void TranscriptTextView::startPreparing()
{
    if (!isVisible()) {
        viewport()->update();
        return;
    }
    preparing_ = true;
    queuePrepare();
}

void TranscriptTextView::queuePrepare()
{
    if (prepareQueued_)
        return;
    prepareQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        prepareQueued_ = false;
        if (!preparing_)
            return;
        if (prepareSlice()) {
            queuePrepare();
            return;
        }
        preparing_ = false;
        scratch_ = QImage();
        viewport()->update();
    });
}

bool TranscriptTextView::prepareSlice()
{
    if (!text_ || index_.size() == 0 || !isVisible())
        return false;
    if (std::abs(laidWidth_ - textWidth()) > 0.5)
        holdTop([this] { reindex(); });
    constexpr qint64 sliceNs = 10'000'000;
    QElapsedTimer slice;
    slice.start();
    // The pieces the paint would draw, read again after each: laying one out can move the
    // ones below it, and a scroll meanwhile moves the screen.
    const double bottom = viewport()->height();
    const auto topOf = [this](size_t piece) { return paragraphTop(piece) - verticalScrollBar()->value() + topInset_; };
    const double firstY = std::max(0.0, verticalScrollBar()->value() - topInset_ - verticalInset);
    for (size_t piece = index_.paragraphAtHeight(firstY); piece < index_.size() && topOf(piece) <= bottom; ++piece) {
        if (topOf(piece) + index_.height(piece) < 0)
            continue;
        const auto found = layouts_.find(piece);
        if (found != layouts_.end() && found->second.warmed)
            continue;
        if (slice.nsecsElapsed() > sliceNs)
            return true;
        if (found == layouts_.end()) {
            laidOut(piece);
            if (slice.nsecsElapsed() > sliceNs)
                return true;
        }
        warm(piece, QPointF(sideInset(), topOf(piece)));
    }
    return false;
}

void TranscriptTextView::warm(size_t piece, QPointF origin)
{
    Laid& laid = layouts_.at(piece);
    laid.warmed = true;
    if (laid.colour.empty())
        return;
    // Qt keeps rendered glyphs per font engine and scale, whatever they are drawn on: drawn
    // once into an image at the screen's scale and at the same place within a device pixel,
    // they are ready for the paint. Only the colour emoji are: ordinary glyphs cost little to
    // render the first time, and drawing the whole piece twice costs more than it saves.
    const double ratio = viewport()->devicePixelRatioF();
    const QSize size(static_cast<int>(std::ceil(viewport()->width() * ratio)) + 2,
                     static_cast<int>(std::ceil(viewport()->height() * ratio)) + 2);
    if (scratch_.size() != size)
        scratch_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    const QPointF offset = viewport()->mapTo(window(), QPointF(0, 0)) * ratio;
    const QTransform device = QTransform::fromScale(ratio, ratio) *
                              QTransform::fromTranslate(offset.x() - std::floor(offset.x()),
                                                        offset.y() - std::floor(offset.y()));
    QPainter painter(&scratch_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(device);
    const QTransform back = device.inverted();
    for (const ColourGlyphCache::Drawn& emoji : laid.colour) {
        painter.setPen(emoji.pen);
        painter.drawGlyphRun(origin, colourGlyphs_->onPixels(emoji, origin, device, back));
    }
}

}  // namespace ostrel
