#include "app/platform/hotkey/xcb/XcbKeyEvents.h"

#include <algorithm>

namespace ostrel {
namespace {

// The flag the server sets on an event another client sent: never a key the user pressed.
constexpr uint8_t sentEvent = 0x80;
// The eight modifier bits of a key event's state; the bits above are pointer buttons.
constexpr uint16_t modifierBits = 0xff;

}  // namespace

void XcbKeyEvents::setGrab(Grab grab)
{
    grab_ = std::move(grab);
    held_ = false;
    releasedAt_.reset();
}

bool XcbKeyEvents::concernsKey(xcb_keycode_t keycode, xcb_window_t window) const
{
    return grab_.keycode != 0 && keycode == grab_.keycode &&
           std::find(grab_.roots.begin(), grab_.roots.end(), window) != grab_.roots.end();
}

XcbKeyEvents::Reading XcbKeyEvents::read(const xcb_generic_event_t& event)
{
    if ((event.response_type & sentEvent) != 0)
        return {};
    switch (event.response_type) {
    case XCB_KEY_PRESS: {
        const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
        if (!concernsKey(press.detail, press.event))
            return {};
        const uint16_t modifiers = press.state & modifierBits & static_cast<uint16_t>(~grab_.ignored);
        if (modifiers != grab_.modifiers)
            return {};
        // A held key repeats either as presses without releases, or, when the server does
        // not tell repeats apart, as a release and a press of the same time.
        const bool repeat = held_ || releasedAt_ == press.time;
        held_ = true;
        if (repeat)
            return {};
        return {Kind::press, press.time};
    }
    case XCB_KEY_RELEASE: {
        const auto& release = reinterpret_cast<const xcb_key_release_event_t&>(event);
        if (concernsKey(release.detail, release.event)) {
            held_ = false;
            releasedAt_ = release.time;
        }
        return {};
    }
    case XCB_MAPPING_NOTIFY: {
        const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
        if (mapping.request == XCB_MAPPING_KEYBOARD || mapping.request == XCB_MAPPING_MODIFIER)
            return {Kind::mappingChanged, 0};
        return {};
    }
    default:
        return {};
    }
}

}  // namespace ostrel
