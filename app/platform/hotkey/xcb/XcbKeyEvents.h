#pragma once

// Reads the X events that concern one grabbed key: its presses, with the repeats of a held
// key dropped, and changes of the keyboard mapping that call for grabbing it again.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

class XcbKeyEvents {
public:
    enum class Kind { other, press, mappingChanged };
    // What was grabbed, and where.
    struct Grab {
        xcb_keycode_t keycode = 0;
        uint16_t modifiers = 0;
        // Modifiers that do not change the combination (Caps Lock, Num Lock).
        uint16_t ignored = 0;
        std::vector<xcb_window_t> roots;
    };
    struct Reading {
        Kind kind = Kind::other;
        xcb_timestamp_t time = 0;  // a press's time
    };

    void setGrab(Grab grab);
    const Grab& grab() const { return grab_; }
    // What the event means for the grab; remembers presses and releases of the key.
    Reading read(const xcb_generic_event_t& event);

private:
    bool concernsKey(xcb_keycode_t keycode, xcb_window_t window) const;

    Grab grab_;
    bool held_ = false;
    std::optional<xcb_timestamp_t> releasedAt_;
};

}  // namespace ostrel
