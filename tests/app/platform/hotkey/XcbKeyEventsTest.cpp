/*
 * Builds raw xcb events by hand and checks how XcbKeyEvents::read sorts them: a press of the
 * grabbed combination, a changed mapping, or neither. The fixture sets one grab on the root window
 * before each test. The reader remembers the held key between reads, so the order of the events
 * and their times decide the result.
 */
#include "app/platform/hotkey/xcb/XcbKeyEvents.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ostrel {
namespace {

constexpr xcb_keycode_t keyL = 46;
constexpr xcb_window_t root = 0x1a0;
constexpr uint16_t metaAlt = XCB_MOD_MASK_4 | XCB_MOD_MASK_1;
constexpr uint16_t numLock = XCB_MOD_MASK_2;
using Kind = XcbKeyEvents::Kind;

xcb_generic_event_t keyEvent(uint8_t type, xcb_keycode_t key, uint16_t state, xcb_timestamp_t time,
                             xcb_window_t window = root)
{
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.detail = key;
    event.state = state;
    event.time = time;
    event.root = root;
    event.event = window;
    xcb_generic_event_t generic{};
    // The copy below writes a whole key event into the generic one, so the generic one must be at
    // least as large.
    static_assert(sizeof(event) <= sizeof(generic));
    std::memcpy(&generic, &event, sizeof(event));
    return generic;
}

xcb_generic_event_t press(uint16_t state, xcb_timestamp_t time) { return keyEvent(XCB_KEY_PRESS, keyL, state, time); }
xcb_generic_event_t release(xcb_timestamp_t time) { return keyEvent(XCB_KEY_RELEASE, keyL, metaAlt, time); }

class XcbKeyEventsTest : public ::testing::Test {
protected:
    // The third value names the locks that may be on without spoiling the match; Shift is not
    // among them, so a press with it is refused.
    void SetUp() override { events.setGrab({keyL, metaAlt, XCB_MOD_MASK_LOCK | numLock, {root}}); }
    XcbKeyEvents events;
};

TEST_F(XcbKeyEventsTest, TakesThePressOfTheCombinationWithAnyLockOn)
{
    struct Case {
        const char* name;
        xcb_generic_event_t event;
        Kind kind;
    };
    // Bit 0x80 in the response type is the mark X puts on events made with SendEvent, so the last
    // press fails although its key and state match.
    const Case cases[] = {
        {"the combination", press(metaAlt, 10), Kind::press},
        {"with Caps Lock and Num Lock", press(metaAlt | XCB_MOD_MASK_LOCK | numLock, 20), Kind::press},
        {"with a mouse button held", press(metaAlt | XCB_BUTTON_MASK_1, 30), Kind::press},
        {"with Shift as well", press(metaAlt | XCB_MOD_MASK_SHIFT, 40), Kind::other},
        {"Alt alone", press(XCB_MOD_MASK_1, 50), Kind::other},
        {"another key", keyEvent(XCB_KEY_PRESS, keyL + 1, metaAlt, 60), Kind::other},
        {"reported to another window", keyEvent(XCB_KEY_PRESS, keyL, metaAlt, 70, 0x2b0), Kind::other},
        {"sent by another client", keyEvent(XCB_KEY_PRESS | 0x80, keyL, metaAlt, 80), Kind::other},
    };
    for (const Case& c : cases) {
        const XcbKeyEvents::Reading reading = events.read(c.event);
        EXPECT_EQ(reading.kind, c.kind) << c.name;
        // The key is let go one tick after its press, at 11 for the press at 10. Without this the
        // next matching press would read as a repeat of a held key.
        events.read(release(reinterpret_cast<const xcb_key_press_event_t&>(c.event).time + 1));
    }
}

TEST_F(XcbKeyEventsTest, AHeldKeyActsOnceWhicheverWayTheServerRepeatsIt)
{
    EXPECT_EQ(events.read(press(metaAlt, 100)).kind, Kind::press);
    EXPECT_EQ(events.read(press(metaAlt, 130)).time, 0u) << "a repeat without a release";
    EXPECT_EQ(events.read(press(metaAlt, 160)).kind, Kind::other);
    // A server that does not tell repeats apart sends a release and a press of one time.
    events.read(release(190));
    // The release at 190 does not end the hold, because this press carries the same time; the pair
    // at 400 and 650 differs and counts as a new press.
    EXPECT_EQ(events.read(press(metaAlt, 190)).kind, Kind::other);
    events.read(release(400));
    const XcbKeyEvents::Reading next = events.read(press(metaAlt, 650));
    EXPECT_EQ(next.kind, Kind::press) << "released, then pressed again";
    EXPECT_EQ(next.time, 650u);
}

TEST_F(XcbKeyEventsTest, AChangedKeyboardOrModifierMappingAsksForANewGrab)
{
    xcb_mapping_notify_event_t mapping{};
    mapping.response_type = XCB_MAPPING_NOTIFY;
    // A pointer mapping concerns mouse buttons and leaves key codes and modifiers alone, so it
    // needs no new grab.
    for (uint8_t request : {XCB_MAPPING_KEYBOARD, XCB_MAPPING_MODIFIER, XCB_MAPPING_POINTER}) {
        mapping.request = request;
        xcb_generic_event_t generic{};
        std::memcpy(&generic, &mapping, sizeof(mapping));
        EXPECT_EQ(events.read(generic).kind, request == XCB_MAPPING_POINTER ? Kind::other : Kind::mappingChanged)
            << int(request);
    }
}

TEST_F(XcbKeyEventsTest, NothingIsTakenWithoutAGrab)
{
    events.setGrab({});
    // X key codes start at 8, so 0 stands for a key that was never set.
    EXPECT_EQ(events.read(keyEvent(XCB_KEY_PRESS, 0, metaAlt, 5)).kind, Kind::other);
}

}  // namespace
}  // namespace ostrel
