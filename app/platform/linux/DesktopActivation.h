#pragma once

// Brings a window forward the way the desktop lets it take the keyboard: under Wayland with
// the xdg-activation token the desktop gave the process that asked, handed to the compositor
// with the window (never through the process environment, which the pool's threads read
// meanwhile), under X11 with the startup id, whose time the window manager weighs against the
// user's last action.

#include "app/platform/WindowActivation.h"
#include "app/platform/wayland/WaylandActivation.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWindow;

namespace ostrel {

class DesktopActivation final : public WindowActivation {
public:
    // Activates a window with a token; false when it could not be asked.
    using Activator = std::function<bool(QWindow* window, const std::string& token)>;

    // `platform`: Qt's platform name ("wayland", "xcb", …); `activator` hands a Wayland token
    // to the compositor, by default through its xdg-activation.
    explicit DesktopActivation(QString platform, Activator activator = {});

    void offer(const Token& token) override { offered_ = token; }
    void bringForward(QWidget* window) override;

    // The X server time a startup id carries ("…_TIME12345"), none when it carries none.
    static std::optional<uint32_t> startupTime(const std::string& startupId);
    // The startup-notification message that ends the launch feedback of `startupId`, in
    // the 20-byte pieces of the client messages that carry it (the last one padded with
    // nul bytes).
    static std::vector<QByteArray> startupRemoval(const std::string& startupId);

private:
    void activateOnX11(QWidget* window, const std::string& startupId) const;

    QString platform_;
    WaylandActivation wayland_;
    Activator activator_;
    Token offered_;
};

}  // namespace ostrel
