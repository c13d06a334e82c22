#pragma once

// The kit's colours by the names every view uses, the two derived tints, and the blend
// that lightens a tint for the hero button's gradient.

#include "app/style/DynamicColor.h"

namespace ostrel {

struct Color {
    static const DynamicColor& brandAccent();
    static const DynamicColor& windowBackground();
    static const DynamicColor& sidebarBackground();
    static const DynamicColor& panelBackground();
    static const DynamicColor& panelBorder();
    static const DynamicColor& rowSelectionFill();
    static const DynamicColor& rowSelectionBorder();
    static const DynamicColor& textPrimary();
    static const DynamicColor& textSecondary();
    static const DynamicColor& meterOver();
    static const DynamicColor& meterTrack();
    static const DynamicColor& success();

    static const DynamicColor& paperSheet();
    static const DynamicColor& paperFront();
    static const DynamicColor& controlTrack();
    static const DynamicColor& controlTrackStrong();
};

struct GlassMetrics {
    // The paper sheet at half opacity, behind glass panels.
    static const DynamicColor& panelVeil();
};

struct Glassware {
    // The panel background at 65 % opacity, behind setup content.
    static const DynamicColor& cardTint();
};

// An opaque colour `fraction` of the way from `color` to `toward`, per sRGB component. The
// fraction is clamped to 0…1; the opacity of both inputs plays no part.
QColor blended(const QColor& color, const QColor& toward, double fraction);

}  // namespace ostrel
