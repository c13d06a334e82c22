/*
 * Reduces the icon and theme choices to one dark-or-not flag for setIcon_; apply() stores both
 * choices, and later desktop changes are checked against them.
 */
#include "app/shell/AppIconController.h"

namespace ostrel {

AppIconController::AppIconController(SetIcon setIcon, SystemIsDark systemIsDark)
    : setIcon_(std::move(setIcon)), systemIsDark_(std::move(systemIsDark))
{
}

void AppIconController::apply(AppIconPreference icon, ThemePreference theme)
{
    icon_ = icon;
    theme_ = theme;
    // The desktop's changes reach systemAppearanceChanged() from the first apply on.
    observing_ = true;
    setIcon_(iconIsDark(icon_, theme_, systemIsDark_()));
}

void AppIconController::systemAppearanceChanged()
{
    if (!observing_ || icon_ != AppIconPreference::automatic || theme_ != ThemePreference::system)
        return;
    // With both choices left automatic, the desktop's answer is the result.
    setIcon_(systemIsDark_());
}

}  // namespace ostrel
