#pragma once

// Where a run's copper silhouette is one flat colour: across the rows of its snapshot that are
// opaque from edge to edge. A cell turning copper there is filled with that colour instead of
// having the silhouette resampled onto it, with the same pixels.

#include "app/paper/DistillStage.h"

#include <QColor>

#include <optional>
#include <vector>

namespace ostrel {

class PinchCopper {
public:
    // For `run`'s images; worked out once for a snapshot and kept while it is the one drawn.
    static const PinchCopper& of(const DistillStage::Run& run);

    // Whether flat copper is filled at all (the default); off, every cell draws the silhouette,
    // for checks that the two come out the same.
    static void setFilling(bool on);

    // The one colour of the silhouette's opaque pixels; nothing when it has none, when they
    // are not one opaque colour, or when filling is off.
    const std::optional<QColor>& flat() const { return flat_; }
    // What draws of the flat silhouette at these opacities put down, each as a colour filled at
    // full opacity: the same pixels as the draw, to the last bit of rounding. Nothing when the
    // silhouette is not flat.
    std::vector<QColor> fillsAt(const std::vector<double>& opacities) const;
    // Whether the snapshot's rows of pixels from `first` to `last` (both kept within the
    // snapshot) are all opaque throughout.
    bool opaqueRows(int first, int last) const;

private:
    qint64 ink_ = 0;
    qint64 copper_ = 0;
    std::optional<QColor> flat_;
    // For each row, how many rows above it are not opaque throughout.
    std::vector<int> clouded_;
};

}  // namespace ostrel
