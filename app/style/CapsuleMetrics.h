#pragma once

// The sizes the two capsule button styles share: label font, side inset and height, in
// a regular and a compact size, and the room around the capsule for its shadow.

#include "app/style/FontTable.h"

#include <QMargins>

namespace ostrel {

struct CapsuleMetrics {
    FontRole heroFont;
    FontRole secondaryFont;
    int horizontalInset;
    int height;

    static const CapsuleMetrics& of(bool compact);
    // Both styles keep the same room, so capsules side by side line up.
    static QMargins shadowRoom() { return {8, 5, 8, 11}; }
};

}  // namespace ostrel
