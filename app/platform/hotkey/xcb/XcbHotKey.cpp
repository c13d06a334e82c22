#include "app/platform/hotkey/xcb/XcbHotKey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace ostrel {
namespace {

constexpr xcb_keysym_t numLockSym = 0xff7f;

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
Owned<Reply> owned(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

// The keysym of a letter or digit key (a letter's lower-case one); 0 for any other key.
xcb_keysym_t keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<xcb_keysym_t>('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<xcb_keysym_t>(key);
    return 0;
}

// Qt calls the Super key Meta; it sits on Mod4 on the desktops we know.
uint16_t modifiersOf(Qt::KeyboardModifiers modifiers)
{
    uint16_t mask = 0;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}

// The first key code whose keysyms include `keysym`; 0 when none has it.
xcb_keycode_t keycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto reply = owned(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
    if (!reply || reply->keysyms_per_keycode == 0)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    for (int i = 0; i < length; ++i)
        if (syms[i] == keysym)
            return static_cast<xcb_keycode_t>(setup->min_keycode + i / reply->keysyms_per_keycode);
    return 0;
}

// The modifier bit Num Lock sets, found from the modifier mapping; 0 when it has none.
uint16_t numLockMask(xcb_connection_t* connection)
{
    const xcb_keycode_t numLock = keycodeOf(connection, numLockSym);
    if (numLock == 0)
        return 0;
    const auto reply =
        owned(xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply)
        return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            if (codes[modifier * perModifier + i] == numLock)
                return static_cast<uint16_t>(1u << modifier);
    return 0;
}

// The modifiers to grab the key with: its own, with each combination of the ignored ones.
std::vector<uint16_t> variantsOf(const XcbKeyEvents::Grab& grab)
{
    const uint16_t lock = XCB_MOD_MASK_LOCK;
    const uint16_t numLock = grab.ignored & static_cast<uint16_t>(~lock);
    std::vector<uint16_t> variants;
    for (uint16_t extra : {uint16_t(0), lock, numLock, static_cast<uint16_t>(lock | numLock)}) {
        const auto variant = static_cast<uint16_t>(grab.modifiers | extra);
        if (std::find(variants.begin(), variants.end(), variant) == variants.end())
            variants.push_back(variant);
    }
    return variants;
}

}  // namespace

XcbHotKey::XcbHotKey(QKeyCombination keys, Action action) : keys_(keys), action_(std::move(action))
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    connection_ = x11->connection();
    registered_ = grab();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbHotKey::~XcbHotKey()
{
    if (connection_ == nullptr)
        return;
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // The connection is Qt's: it is gone once the application object is.
    if (qGuiApp != nullptr)
        ungrab();
}

bool XcbHotKey::grab()
{
    XcbKeyEvents::Grab grab;
    grab.keycode = keycodeOf(connection_, keysymOf(keys_.key()));
    grab.modifiers = modifiersOf(keys_.keyboardModifiers());
    grab.ignored = static_cast<uint16_t>(XCB_MOD_MASK_LOCK | numLockMask(connection_));
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem != 0;
         xcb_screen_next(&it))
        grab.roots.push_back(it.data->root);
    if (grab.keycode == 0 || grab.modifiers == 0) {
        events_.setGrab({});
        return false;
    }
    events_.setGrab(grab);

    // Every combination of the ignored modifiers is grabbed, so that the key works with
    // Caps Lock or Num Lock on. Another client holding any of them refuses the lot.
    bool refused = false;
    for (xcb_window_t root : grab.roots)
        for (uint16_t variant : variantsOf(grab)) {
            // Reported to the root, never to a window of ours that has the focus, so that a
            // press while the panel is in front toggles it rather than typing into it.
            const xcb_void_cookie_t cookie =
                xcb_grab_key_checked(connection_, 0, root, variant, grab.keycode,
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                refused = true;
                std::free(error);
            }
        }
    if (refused) {
        ungrab();
        return false;
    }
    return true;
}

void XcbHotKey::ungrab()
{
    const XcbKeyEvents::Grab& grab = events_.grab();
    if (grab.keycode == 0)
        return;
    for (xcb_window_t root : grab.roots)
        for (uint16_t variant : variantsOf(grab))
            xcb_ungrab_key(connection_, grab.keycode, root, variant);
    xcb_flush(connection_);
    events_.setGrab({});
}

bool XcbHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || message == nullptr)
        return false;
    const XcbKeyEvents::Reading reading = events_.read(*static_cast<const xcb_generic_event_t*>(message));
    switch (reading.kind) {
    case XcbKeyEvents::Kind::press:
        // The press goes on to Qt as well: Qt takes its time as the latest user action, so
        // the window raised in answer may take the keyboard from the application in front.
        // Qt itself ignores it, as it was reported to the root window.
        QMetaObject::invokeMethod(
            &context_, [this, time = reading.time] { action_(Press{time}); }, Qt::QueuedConnection);
        return false;
    case XcbKeyEvents::Kind::mappingChanged:
        if (registered_) {
            ungrab();
            registered_ = grab();
        }
        return false;
    case XcbKeyEvents::Kind::other:
        return false;
    }
    return false;
}

GlobalHotKey::Maker XcbHotKey::maker(QKeyCombination keys)
{
    return [keys](Action action) -> std::unique_ptr<GlobalHotKey> {
        return std::make_unique<XcbHotKey>(keys, std::move(action));
    };
}

}  // namespace ostrel
