/*
 * Turns stored words into theme and icon choices and back, and reads the shell's view settings
 * with their defaults. The rawValue functions hold the one spelling of each word: the parsers
 * compare against them, and the settings readers go through the parsers. The remaining functions
 * reduce a theme, an icon choice or a portal value to light or dark, with an empty result where
 * none of these decides.
 */
#include "app/shell/ViewSettings.h"

#include "ostrelkit/platform/Settings.h"

namespace ostrel {

std::optional<ThemePreference> themePreference(std::string_view raw)
{
    // The match is exact, case included: "dark" is found, "Dark" is not. A new theme has to join
    // this list as well as rawValue, or its stored word reads back as unknown.
    for (const ThemePreference theme : {ThemePreference::system, ThemePreference::light, ThemePreference::dark})
        if (rawValue(theme) == raw)
            return theme;
    return std::nullopt;
}

std::optional<AppIconPreference> appIconPreference(std::string_view raw)
{
    for (const AppIconPreference icon : {AppIconPreference::automatic, AppIconPreference::light, AppIconPreference::dark})
        if (rawValue(icon) == raw)
            return icon;
    return std::nullopt;
}

std::string_view rawValue(ThemePreference theme)
{
    switch (theme) {
    case ThemePreference::system:
        return "system";
    case ThemePreference::light:
        return "light";
    case ThemePreference::dark:
        return "dark";
    }
    // Reached only by a value outside the enumerators.
    return "system";
}

std::string_view rawValue(AppIconPreference icon)
{
    switch (icon) {
    case AppIconPreference::automatic:
        return "automatic";
    case AppIconPreference::light:
        return "light";
    case AppIconPreference::dark:
        return "dark";
    }
    return "automatic";
}

std::optional<ColorScheme> colorScheme(ThemePreference theme)
{
    switch (theme) {
    case ThemePreference::light:
        return ColorScheme::light;
    case ThemePreference::dark:
        return ColorScheme::dark;
    case ThemePreference::system:
        break;
    }
    return std::nullopt;
}

// The icon's own choice outranks the theme, and the theme outranks the desktop. On a dark desktop,
// automatic with a light theme gives the light icon, while automatic with the system theme gives
// the dark one.
bool iconIsDark(AppIconPreference icon, ThemePreference theme, bool systemIsDark)
{
    switch (icon) {
    case AppIconPreference::dark:
        return true;
    case AppIconPreference::light:
        return false;
    case AppIconPreference::automatic:
        break;
    }
    switch (theme) {
    case ThemePreference::dark:
        return true;
    case ThemePreference::light:
        return false;
    case ThemePreference::system:
        break;
    }
    return systemIsDark;
}

std::optional<ColorScheme> portalColorScheme(const std::optional<QVariant>& value)
{
    if (!value)
        return std::nullopt;
    const QVariant& inner = *value;
    const QMetaType::Type type = static_cast<QMetaType::Type>(inner.typeId());
    // The type is tested first because toUInt() would also convert other types: a string "1" would
    // otherwise pass for a preference for dark.
    if (type != QMetaType::UInt && type != QMetaType::Int)
        return std::nullopt;
    switch (inner.toUInt()) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return std::nullopt;
    }
}

ThemePreference ViewSettings::theme(const Settings& settings)
{
    const std::optional<std::string> raw = settings.string(themeKey);
    // Two cases end in the same default: no string under the key, and a string that matches no
    // theme.
    return raw ? themePreference(*raw).value_or(ThemePreference::system) : ThemePreference::system;
}

AppIconPreference ViewSettings::appIcon(const Settings& settings)
{
    const std::optional<std::string> raw = settings.string(appIconKey);
    return raw ? appIconPreference(*raw).value_or(AppIconPreference::automatic) : AppIconPreference::automatic;
}

bool ViewSettings::showMenuBarItem(const Settings& settings)
{
    // A missing value shows the tray item, whereas the inspector below stays hidden until its
    // setting is on.
    return settings.boolean(menuBarKey).value_or(true);
}

bool ViewSettings::showInspector(const Settings& settings)
{
    return settings.boolean(inspectorKey).value_or(false);
}

}  // namespace ostrel
