#include "app/paper/PinchCopper.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

bool filling = true;

}  // namespace

void PinchCopper::setFilling(bool on)
{
    filling = on;
}

const PinchCopper& PinchCopper::of(const DistillStage::Run& run)
{
    // The run being drawn; a new snapshot replaces it.
    static PinchCopper kept;
    static const PinchCopper none;
    if (!filling)
        return none;
    if (kept.ink_ == run.ink.cacheKey() && kept.copper_ == run.copper.cacheKey())
        return kept;
    kept = PinchCopper();
    kept.ink_ = run.ink.cacheKey();
    kept.copper_ = run.copper.cacheKey();
    const QImage& ink = run.ink;
    const QImage& copper = run.copper;
    if (ink.isNull() || ink.format() != QImage::Format_ARGB32_Premultiplied || copper.size() != ink.size() ||
        copper.format() != QImage::Format_ARGB32_Premultiplied)
        return kept;
    kept.clouded_.assign(static_cast<size_t>(ink.height()) + 1, 0);
    std::optional<QRgb> colour;
    bool oneColour = true;
    for (int y = 0; y < ink.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
        const bool opaque = std::all_of(line, line + ink.width(), [](QRgb p) { return qAlpha(p) == 255; });
        kept.clouded_[static_cast<size_t>(y) + 1] = kept.clouded_[static_cast<size_t>(y)] + (opaque ? 0 : 1);
        if (!opaque || !oneColour)
            continue;
        const auto* tinted = reinterpret_cast<const QRgb*>(copper.constScanLine(y));
        if (!colour)
            colour = tinted[0];
        oneColour = qAlpha(*colour) == 255 &&
                    std::all_of(tinted, tinted + copper.width(), [&](QRgb p) { return p == *colour; });
    }
    if (colour && oneColour)
        kept.flat_ = QColor::fromRgba(*colour);
    return kept;
}

std::vector<QColor> PinchCopper::fillsAt(const std::vector<double>& opacities) const
{
    std::vector<QColor> fills;
    if (!flat_ || opacities.empty())
        return fills;
    // The silhouette's colour drawn as the cells draw it, resampled, at each opacity onto a
    // pixel of nothing: what is left is exactly what such a draw adds before what lies behind.
    // Each cell turns at an opacity of its own, so they are worked out afresh, together.
    QImage tile(2, 2, QImage::Format_ARGB32_Premultiplied);
    tile.fill(flat_->rgba());
    QImage probe(static_cast<int>(opacities.size()), 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (size_t i = 0; i < opacities.size(); ++i) {
            painter.setOpacity(opacities[i]);
            // The tile a pixel and a half wide, over pixel i alone.
            painter.setTransform(QTransform(0.75, 0, 0, 0.75, static_cast<double>(i) - 0.25, -0.25));
            painter.drawImage(QRectF(0, 0, 2, 2), tile);
        }
    }
    const auto* added = reinterpret_cast<const QRgb*>(probe.constScanLine(0));
    fills.reserve(opacities.size());
    for (size_t i = 0; i < opacities.size(); ++i)
        fills.push_back(QColor::fromRgba64(qUnpremultiply(QRgba64::fromArgb32(added[i]))));
    return fills;
}

bool PinchCopper::opaqueRows(int first, int last) const
{
    if (clouded_.empty())
        return false;
    const int rows = static_cast<int>(clouded_.size()) - 1;
    first = std::clamp(first, 0, rows - 1);
    last = std::clamp(last, 0, rows - 1);
    if (first > last)
        return false;
    return clouded_[static_cast<size_t>(last) + 1] == clouded_[static_cast<size_t>(first)];
}

}  // namespace ostrel
