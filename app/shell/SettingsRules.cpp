/*
 * Maps tabs, categories and shortcut states to the words, symbols and spacing the Settings window
 * shows, and moves the General tab's choices to and from the settings store. Nothing here keeps
 * state: the lookups read constant tables or switches, and the store functions write to the
 * Settings they are given. PreferencesState::read and the store functions must agree on their
 * keys, or a saved choice would not come back. For the shortcut row, shortcutState picks the case
 * first, and shortcutDetail and quickCopyKeyCaps then turn that case into text and key caps.
 */
#include "app/shell/SettingsRules.h"

#include "app/quickcopy/QuickCopyShortcut.h"

#include "ostrelkit/platform/PlatformTexts.h"
#include "ostrelkit/platform/Settings.h"

#include <QKeySequence>

namespace ostrel {

namespace {

// The order is the one settingsTabs() hands out, and the first row doubles as the fallback of
// settingsTabInfo, so moving General changes both. The size is written out: a fifth tab needs the
// 4 raised here and in the return type of settingsTabs().
constexpr std::array<SettingsTabInfo, 4> tabs{{
    {SettingsTab::general, "General", "gearshape"},
    {SettingsTab::transcript, "Transcript", "text.justify.left"},
    {SettingsTab::sensitiveData, "Sensitive Data", "eye.slash"},
    {SettingsTab::prompts, "Prompts", "text.quote"},
}};

// What the row says when the key does not open Quick Copy, before the platform's wording.
constexpr std::string_view failedDetail =
    "Another app uses this shortcut, so it does not open Quick Copy. Use the menu bar item.";

}  // namespace

std::optional<SettingsTab> settingsTab(std::string_view raw)
{
    // An exact, case-sensitive match on the raw value, not the title: "Sensitive Data" finds
    // nothing.
    for (const SettingsTabInfo& info : tabs)
        if (rawValue(info.tab) == raw)
            return info.tab;
    return std::nullopt;
}

const std::array<SettingsTabInfo, 4>& settingsTabs()
{
    return tabs;
}

const SettingsTabInfo& settingsTabInfo(SettingsTab tab)
{
    for (const SettingsTabInfo& info : tabs)
        if (info.tab == tab)
            return info;
    // Reached only by a tab without a row in the table; the caller still gets a valid reference,
    // to the General row.
    return tabs.front();
}

std::string Prefs::Sensitive::scrubber(ScrubberCategory category)
{
    return "sensitive.scrubber." + std::string(rawValue(category));
}

PreferencesState PreferencesState::read(const Settings& settings)
{
    // Starts from the member defaults, so a setting that is not stored needs no branch of its own
    // below.
    PreferencesState state;
    state.theme = ViewSettings::theme(settings);
    state.appIcon = ViewSettings::appIcon(settings);
    // Two fallbacks lead to General: a missing key leaves the member's default alone, and a stored
    // string that names no tab goes through value_or.
    if (const auto raw = settings.string(Prefs::selectedTab))
        state.selectedTab = settingsTab(*raw).value_or(SettingsTab::general);
    // Nothing stored counts as on, so only a stored false silences the sound.
    state.dripSound = settings.boolean(Prefs::dripSound).value_or(true);
    state.showMenuBarItem = ViewSettings::showMenuBarItem(settings);
    return state;
}

bool storeTheme(Settings& settings, ThemePreference theme)
{
    // Stored as the raw value under the key that ViewSettings owns, so the theme has one key for
    // reader and writer.
    settings.setString(ViewSettings::themeKey, rawValue(theme));
    return true;
}

bool storeAppIcon(Settings& settings, AppIconPreference icon)
{
    settings.setString(ViewSettings::appIconKey, rawValue(icon));
    return true;
}

bool storeSelectedTab(Settings& settings, SettingsTab tab)
{
    settings.setString(Prefs::selectedTab, rawValue(tab));
    return true;
}

bool storeDripSound(Settings& settings, bool on)
{
    settings.setBoolean(Prefs::dripSound, on);
    return true;
}

bool storeShowMenuBarItem(Settings& settings, bool on)
{
    // The tray item comes and goes on every write: an equal value must not touch it.
    if (ViewSettings::showMenuBarItem(settings) == on)
        return false;
    // The test above uses the value as ViewSettings reads it, default included. With nothing
    // stored, choosing that default returns false and the key stays absent.
    settings.setBoolean(ViewSettings::menuBarKey, on);
    return true;
}

std::string_view settingsTitle(SecretCategory category)
{
    // There is no default case, so a compiler that checks enum switches can point out a new
    // category without a title. The empty string after the switch covers a value outside the enum.
    switch (category) {
    case SecretCategory::password: return "Passwords";
    case SecretCategory::ssn: return "Social Security numbers";
    case SecretCategory::creditCard: return "Card numbers";
    case SecretCategory::seedPhrase: return "Crypto seed phrases";
    case SecretCategory::apiKey: return "API keys and tokens";
    case SecretCategory::standingCode: return "Door and PIN codes";
    case SecretCategory::bankAccount: return "Bank account numbers";
    case SecretCategory::idNumber: return "Passport, license, and ID numbers";
    case SecretCategory::recoveryKey: return "Recovery keys and backup codes";
    case SecretCategory::invisibleInk: return "Invisible Ink messages";
    }
    return "";
}

std::optional<std::string_view> settingsDetail(SecretCategory category)
{
    // Here a default case fits, because having no detail line is the normal answer for a category.
    switch (category) {
    case SecretCategory::recoveryKey: return "Includes two-factor backup codes and authenticator keys.";
    case SecretCategory::invisibleInk: return "The sender hid these. Ostrel flags the whole message.";
    default: return std::nullopt;
    }
}

std::string_view scrubberTitle(ScrubberCategory category)
{
    switch (category) {
    case ScrubberCategory::phone: return "Phone numbers";
    case ScrubberCategory::email: return "Email addresses";
    case ScrubberCategory::postalAddress: return "Street addresses";
    case ScrubberCategory::otp: return "One-time codes";
    }
    return "";
}

std::string_view scrubberSymbol(ScrubberCategory category)
{
    switch (category) {
    case ScrubberCategory::phone: return "phone";
    case ScrubberCategory::email: return "envelope";
    case ScrubberCategory::postalAddress: return "mappin.and.ellipse";
    case ScrubberCategory::otp: return "number.circle";
    }
    return "";
}

std::optional<int> dividerInset(int index, bool withSymbol)
{
    // Index 0 has no row above it to be divided from; a negative index is treated the same way.
    // Row 2 with a symbol gets 16 + 16 + 12 = 44.
    if (index < 1)
        return std::nullopt;
    // 16 of row inset, then 16 of symbol column and 12 of spacing: the line starts under
    // the title's first letter.
    return withSymbol ? 44 : 16;
}

ShortcutState shortcutState(bool works, bool wayland)
{
    // Success is tested first, so a key that did register counts as working even in a Wayland
    // session. The platform only decides how a failure is explained.
    if (works)
        return ShortcutState::works;
    return wayland ? ShortcutState::unavailable : ShortcutState::taken;
}

std::string shortcutDetail(ShortcutState state, bool trayAvailable)
{
    // Only the taken case looks at trayAvailable. The unavailable case words the same sentence
    // through platformTextWithoutGlobalKeys whether or not there is a tray.
    switch (state) {
    case ShortcutState::works: return "Opens Quick Copy from any app.";
    // Without a tray there is no icon to fall back on.
    case ShortcutState::taken:
        return std::string(trayAvailable ? platformText(failedDetail) : platformTextWithoutTray(failedDetail));
    // Wayland gives no application a global key grab; saying another application took the
    // key would be false there.
    case ShortcutState::unavailable: return std::string(platformTextWithoutGlobalKeys(failedDetail));
    }
    return {};
}

std::string_view trayDetail(bool trayAvailable)
{
    // A view of a string literal, which lives as long as the program, so the view outlasting this
    // local constant is no problem.
    constexpr std::string_view oneClick = "Quick Copy is one click away.";
    return trayAvailable ? platformText(oneClick) : platformTextWithoutTray(oneClick);
}

QString quickCopyCommand()
{
    return QStringLiteral("ostrel quick-copy");
}

QStringList quickCopyKeyCaps(ShortcutState state)
{
    // A taken key still shows its caps; only the unavailable state gives an empty list.
    return state == ShortcutState::unavailable ? QStringList{} : QuickCopyShortcut::symbols();
}

QString quickCopyShortcutText()
{
    return QuickCopyShortcut::nativeText();
}

QString quickCopyShortcutSpoken()
{
    return QuickCopyShortcut::spokenLabel();
}

}  // namespace ostrel
