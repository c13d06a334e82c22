/*
 * Brings a window to the front on the strength of a launch token, since desktops may refuse the
 * keyboard to a window that raises itself. `bringForward` uses up the offered token and picks the
 * way by platform name: on Wayland the compositor gets the activation token, with Qt's plain
 * activation as the fallback; on X11 the plain activation comes first, then messages built from
 * the startup id. Those tag the window, ask for activation at the launch's time and end the
 * launcher's feedback.
 */
#include "app/platform/linux/DesktopActivation.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <xcb/xcb.h>

namespace ostrel {

namespace {

// The 0 creates the atom when it does not exist yet, so XCB_ATOM_NONE comes back only when the
// request fails. Each call waits for the server.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

xcb_client_message_event_t clientMessage(xcb_window_t window, xcb_atom_t type)
{
    // Zeroed first, so data fields the caller leaves alone go out as 0. Format 32 suits the
    // activation message; the startup pieces switch it to 8.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    return message;
}

}  // namespace

DesktopActivation::DesktopActivation(QString platform, Activator activator)
    : platform_(std::move(platform)), activator_(std::move(activator))
{
}

std::optional<uint32_t> DesktopActivation::startupTime(const std::string& startupId)
{
    // The last "_TIME" counts, as the text before it may contain the same letters. An id ending in
    // "_TIME123" gives 123.
    const size_t at = startupId.rfind("_TIME");
    if (at == std::string::npos)
        return std::nullopt;
    const char* first = startupId.data() + at + 5;
    const char* last = startupId.data() + startupId.size();
    uint32_t time = 0;
    const auto [end, error] = std::from_chars(first, last, time);
    // The whole rest must be a number that fits 32 bits: "_TIME12x", a bare "_TIME" or too large a
    // value gives no time, and the activation message is then left out.
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return time;
}

std::vector<QByteArray> DesktopActivation::startupRemoval(const std::string& startupId)
{
    // The value is quoted, with its quotes and backslashes escaped; the message ends with
    // a nul byte, and is sent 20 bytes at a time.
    QByteArray text = "remove: ID=\"";
    for (const char c : startupId) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    text += '"';
    text += '\0';
    std::vector<QByteArray> pieces;
    // For the id "ab" the text is 12 + 2 + 1 + 1 = 16 bytes, one piece with 4 nul bytes of
    // padding. An id of 20 plain characters makes 34 bytes: a full piece, then 14 bytes padded
    // with 6.
    for (qsizetype at = 0; at < text.size(); at += 20) {
        QByteArray piece = text.mid(at, 20);
        piece.append(20 - piece.size(), '\0');
        pieces.push_back(piece);
    }
    return pieces;
}

void DesktopActivation::bringForward(QWidget* window)
{
    // Taken out and cleared in one step, so a token serves one call and a later one does not reuse
    // it.
    const Token token = std::exchange(offered_, {});
    // Shown before `windowHandle` is used below, as a widget may have no native window until then.
    window->show();
    window->raise();
    const bool wayland = platform_.startsWith(QLatin1String("wayland"));
    // Qt's own activation under Wayland goes without a token (Qt 6.4 takes one only from the
    // environment): the compositor is handed ours with the window instead.
    if (wayland && !token.activationToken.empty() &&
        (activator_ ? activator_(window->windowHandle(), token.activationToken)
                    : wayland_.activate(window->windowHandle(), token.activationToken)))
        return;
    // Also reached on Wayland when there is no token or the activation with it reports failure.
    window->activateWindow();
    if (platform_ == QLatin1String("xcb") && !token.startupId.empty())
        activateOnX11(window, token.startupId);
}

void DesktopActivation::activateOnX11(QWidget* window, const std::string& startupId) const
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0)
        return;
    const xcb_window_t root = screens.data->root;
    // The masks decide who receives the event: window managers listen on the root with these, as
    // the EWMH convention for root messages asks.
    constexpr uint32_t toWindowManager = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;

    // The window manager matches the window to the launch by this property.
    const xcb_atom_t startupProperty = atomNamed(connection, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = atomNamed(connection, "UTF8_STRING");
    if (startupProperty != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, startupProperty, utf8, 8,
                            static_cast<uint32_t>(startupId.size()), startupId.data());

    // An activation asked for by the application (source 1) at the launch's time, which is
    // later than the last event Qt saw: the window manager hands over the keyboard.
    if (const std::optional<uint32_t> time = startupTime(startupId)) {
        const xcb_atom_t active = atomNamed(connection, "_NET_ACTIVE_WINDOW");
        if (active != XCB_ATOM_NONE) {
            xcb_client_message_event_t message = clientMessage(id, active);
            message.data.data32[0] = 1;
            message.data.data32[1] = *time;
            xcb_send_event(connection, 0, root, toWindowManager, reinterpret_cast<const char*>(&message));
        }
    }

    // The launcher's busy feedback ends with the launch.
    const xcb_atom_t begin = atomNamed(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atomNamed(connection, "_NET_STARTUP_INFO");
    if (begin != XCB_ATOM_NONE && more != XCB_ATOM_NONE) {
        bool first = true;
        for (const QByteArray& piece : startupRemoval(startupId)) {
            // The first piece has the "begin" type and the rest the other one; the shared window
            // id lets the receiver join pieces of one message.
            xcb_client_message_event_t message = clientMessage(id, first ? begin : more);
            message.format = 8;
            // Exactly the size of the event's data; `startupRemoval` pads its pieces to 20 bytes,
            // so the copy never reads past one.
            std::memcpy(message.data.data8, piece.constData(), 20);
            xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&message));
            first = false;
        }
    }
    // xcb only queues requests; without the flush the last messages could wait in the buffer until
    // something else sends it.
    xcb_flush(connection);
}

}  // namespace ostrel
