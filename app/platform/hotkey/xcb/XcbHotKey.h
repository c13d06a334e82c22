#pragma once

// The global hot key on X11: a passive grab of the key on every root window, in each of its
// Caps Lock and Num Lock variants, read from the events Qt's own connection receives and
// grabbed again when the keyboard mapping changes. Off X11 (Wayland) it is never registered.

#include "app/platform/hotkey/GlobalHotKey.h"
#include "app/platform/hotkey/xcb/XcbKeyEvents.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace ostrel {

class XcbHotKey final : public GlobalHotKey, public QAbstractNativeEventFilter {
public:
    // `keys`: Meta, Alt, Control and Shift with a letter or a digit.
    XcbHotKey(QKeyCombination keys, Action action);
    ~XcbHotKey() override;

    bool isRegistered() const override { return registered_; }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    static Maker maker(QKeyCombination keys);

private:
    bool grab();
    void ungrab();

    QKeyCombination keys_;
    Action action_;
    xcb_connection_t* connection_ = nullptr;
    XcbKeyEvents events_;
    bool registered_ = false;
    // Presses are run from the event loop through this; it goes with the hot key.
    QObject context_;
};

}  // namespace ostrel
