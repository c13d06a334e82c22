#pragma once

// The rules of the Settings window that need no display: the tabs and their stored choice,
// the view settings the General tab reads and writes, the rows of the two model tabs, the
// dividers between rows and the Quick Copy shortcut row.

#include "app/model/ModelValues.h"
#include "app/shell/ViewSettings.h"

#include "ostrelkit/detection/SecretCategory.h"
#include "ostrelkit/scrubbing/ScrubberCategory.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class Settings;

// The tab of exactly that raw value ("sensitiveData"), or nothing.
std::optional<SettingsTab> settingsTab(std::string_view raw);

struct SettingsTabInfo {
    SettingsTab tab;
    std::string_view title;   // "Sensitive Data"
    std::string_view symbol;  // "eye.slash"
};
// The four tabs in their order.
const std::array<SettingsTabInfo, 4>& settingsTabs();
const SettingsTabInfo& settingsTabInfo(SettingsTab tab);

namespace Prefs {
inline constexpr std::string_view selectedTab = "prefs.selectedTab";
inline constexpr std::string_view dripSound = "distill.sound";
struct Sensitive {
    // "sensitive.scrubber." followed by the category's raw value.
    static std::string scrubber(ScrubberCategory category);
};
}  // namespace Prefs

// The five view settings of the General tab, as stored, each with its default for a
// missing or unknown value.
struct PreferencesState {
    ThemePreference theme = ThemePreference::system;
    AppIconPreference appIcon = AppIconPreference::automatic;
    SettingsTab selectedTab = SettingsTab::general;
    bool dripSound = true;
    bool showMenuBarItem = true;

    static PreferencesState read(const Settings& settings);
    bool operator==(const PreferencesState&) const = default;
};

// Stores a user's choice; answers whether anything was written. The tray switch writes only
// when the value differs from the stored one; the others always write.
bool storeTheme(Settings& settings, ThemePreference theme);
bool storeAppIcon(Settings& settings, AppIconPreference icon);
bool storeSelectedTab(Settings& settings, SettingsTab tab);
bool storeDripSound(Settings& settings, bool on);
bool storeShowMenuBarItem(Settings& settings, bool on);

// The settings name of a flag category ("Card numbers") and its detail line, which only
// recovery keys and Invisible Ink have.
std::string_view settingsTitle(SecretCategory category);
std::optional<std::string_view> settingsDetail(SecretCategory category);
// The title and symbol of an automatic removal.
std::string_view scrubberTitle(ScrubberCategory category);
std::string_view scrubberSymbol(ScrubberCategory category);

// The divider above row `index` of a list: none above the first row; 44 in from the leading
// edge between rows with a symbol, 16 between rows without one.
std::optional<int> dividerInset(int index, bool withSymbol);

// How the Quick Copy key was registered: the global grab worked, another application holds
// the key, or the session (Wayland) lets no application grab a global key.
enum class ShortcutState { works, taken, unavailable };
ShortcutState shortcutState(bool works, bool wayland);
// The detail line of the Shortcut row, platform wording applied; without a tray it names no
// tray icon.
std::string shortcutDetail(ShortcutState state, bool trayAvailable);
// The detail line of the tray switch: what the icon offers, or that this desktop shows none.
std::string_view trayDetail(bool trayAvailable);
// The command that does what the key does, for the desktop's keyboard settings to bind
// where the key cannot be had.
QString quickCopyCommand();

// The Quick Copy key as the desktop writes it ("Super+Alt+L") and as it is spoken
// ("Super Alt L").
// The Quick Copy key caps to show in `state`: one per key, none where no application can have
// the key (a key shown there would be a key that does nothing).
QStringList quickCopyKeyCaps(ShortcutState state);
QString quickCopyShortcutText();
QString quickCopyShortcutSpoken();

}  // namespace ostrel
