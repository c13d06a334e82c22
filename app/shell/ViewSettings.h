#pragma once

// The view settings the shell reads and writes itself: the theme, the application icon,
// the tray item and the inspector, each read afresh from the user's settings with its
// default for a missing value, a value of another type or an unknown word.

#include "app/reading/TranscriptMode.h"
#include "app/style/ColorScheme.h"

#include <QVariant>

#include <optional>
#include <string_view>

namespace ostrel {

class Settings;

enum class ThemePreference { system, light, dark };
enum class AppIconPreference { automatic, light, dark };

std::optional<ThemePreference> themePreference(std::string_view raw);
std::optional<AppIconPreference> appIconPreference(std::string_view raw);
std::string_view rawValue(ThemePreference theme);
std::string_view rawValue(AppIconPreference icon);

// A window's own colour scheme for a theme: none follows the desktop.
std::optional<ColorScheme> colorScheme(ThemePreference theme);
// Whether the dark application icon shows.
bool iconIsDark(AppIconPreference icon, ThemePreference theme, bool systemIsDark);

// The desktop portal's org.freedesktop.appearance color-scheme: 1 prefers dark, 2 light;
// 0, another value or none leaves the choice to the palette.
std::optional<ColorScheme> portalColorScheme(const std::optional<QVariant>& value);

struct ViewSettings {
    static constexpr std::string_view themeKey = "appearance.theme";
    static constexpr std::string_view appIconKey = "appearance.appIcon";
    static constexpr std::string_view menuBarKey = "quickCopy.menuBar";
    static constexpr std::string_view inspectorKey = showInspectorKey;

    static ThemePreference theme(const Settings& settings);
    static AppIconPreference appIcon(const Settings& settings);
    static bool showMenuBarItem(const Settings& settings);
    static bool showInspector(const Settings& settings);
};

}  // namespace ostrel
