#pragma once

// Keeps the application's window icon in step with the icon and theme choices: the dark
// icon for "dark", or for "automatic" under a dark theme or a dark desktop.

#include "app/shell/ViewSettings.h"

#include <functional>

namespace ostrel {

class AppIconController {
public:
    // Sets the icon everywhere (true: the dark one).
    using SetIcon = std::function<void(bool dark)>;
    // Whether the desktop's appearance is dark, asked afresh each time.
    using SystemIsDark = std::function<bool()>;

    AppIconController(SetIcon setIcon, SystemIsDark systemIsDark);

    void apply(AppIconPreference icon, ThemePreference theme);
    // The desktop's appearance changed: only "automatic" under "system" follows it.
    void systemAppearanceChanged();

    AppIconPreference icon() const { return icon_; }
    ThemePreference theme() const { return theme_; }
    bool observing() const { return observing_; }

private:
    SetIcon setIcon_;
    SystemIsDark systemIsDark_;
    AppIconPreference icon_ = AppIconPreference::automatic;
    ThemePreference theme_ = ThemePreference::system;
    bool observing_ = false;
};

}  // namespace ostrel
