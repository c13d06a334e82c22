#pragma once

// The motion presets every animated view takes instead of curves of its own, and the
// application-wide switches that decide whether a change animates at all.

#include "app/style/Animation.h"

#include <functional>
#include <optional>

class QObject;

namespace ostrel {

struct Motion {
    static const Animation& snap();
    static const Animation& settle();
    static const Animation& drop();
    static const Animation& scene();
    static const Animation& glide();
    static const Animation& fade();
    static const Animation& reduced();

    // Reduce Motion: the desktop's animations turned off. Views read it when they animate.
    static bool reduceMotion();
    static void setReduceMotion(bool on);

    // Whether a key press or release is being handled right now; a change it causes is not
    // animated. The application's event tracker answers it; nothing is assumed otherwise.
    static void setKeyEventProbe(std::function<bool()> probe);
    static bool keyEventInDispatch();

    // Every animation jumps to its end (the picture tool and widget tests).
    static void setInstant(bool instant);
    static bool instant();

    // The animation of a change that would use `preset`: none while instant or under a key
    // event, Motion::reduced() under Reduce Motion, else the preset.
    static std::optional<Animation> forChange(const Animation& preset);

    // Runs `then` `seconds` from now on the clock that drives the animations, so that a wait
    // before a motion keeps time with it; nothing runs once `owner` is gone.
    static void after(QObject* owner, double seconds, std::function<void()> then);
};

}  // namespace ostrel
