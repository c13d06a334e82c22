/*
 * Checks how stored settings and desktop values turn into a theme, a window scheme, visible parts
 * of the window and a light or dark application icon. The settings tests write to a MemorySettings
 * and read back through ViewSettings, where a value of the wrong type or spelling gives the
 * default instead of an error. The AppIconController tests pass in two functions, one that records
 * the icon chosen and one that answers whether the desktop is dark.
 */
#include "app/shell/AppIconController.h"
#include "app/shell/ViewSettings.h"

#include "ostrelkit/platform/MemorySettings.h"

#include <gtest/gtest.h>

using namespace ostrel;

TEST(ViewSettings, StoredWordsReadExactlyElseTheDefault)
{
    struct Case {
        const char* stored;  // null: nothing stored
        ThemePreference theme;
        AppIconPreference icon;
    };
    // Each word is stored under both keys, so "system" is also tried as an icon and "automatic" as
    // a theme; neither belongs there and the default comes back. Matching respects case and
    // spaces: "Dark" and " dark" are not "dark".
    const Case cases[] = {
        {nullptr, ThemePreference::system, AppIconPreference::automatic},
        {"light", ThemePreference::light, AppIconPreference::light},
        {"dark", ThemePreference::dark, AppIconPreference::dark},
        {"system", ThemePreference::system, AppIconPreference::automatic},
        {"automatic", ThemePreference::system, AppIconPreference::automatic},
        {"System", ThemePreference::system, AppIconPreference::automatic},
        {"Dark", ThemePreference::system, AppIconPreference::automatic},
        {" dark", ThemePreference::system, AppIconPreference::automatic},
        {"", ThemePreference::system, AppIconPreference::automatic},
    };
    for (const Case& c : cases) {
        MemorySettings settings;
        // With null the keys stay absent, which is a different case from a stored word that is not
        // known.
        if (c.stored != nullptr) {
            settings.setString(ViewSettings::themeKey, c.stored);
            settings.setString(ViewSettings::appIconKey, c.stored);
        }
        EXPECT_EQ(ViewSettings::theme(settings), c.theme) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(ViewSettings::appIcon(settings), c.icon) << (c.stored ? c.stored : "(none)");
    }
}

TEST(ViewSettings, WrongTypesReadAsTheDefaults)
{
    MemorySettings settings;
    settings.setBoolean(ViewSettings::themeKey, true);
    settings.setData(ViewSettings::appIconKey, {1, 2, 3});
    // Both strings say the opposite of the default, which is true for the menu bar item and false
    // for the inspector. A reader that parsed the text as a boolean would fail below.
    settings.setString(ViewSettings::menuBarKey, "false");
    settings.setString(ViewSettings::inspectorKey, "true");
    EXPECT_EQ(ViewSettings::theme(settings), ThemePreference::system);
    EXPECT_EQ(ViewSettings::appIcon(settings), AppIconPreference::automatic);
    EXPECT_TRUE(ViewSettings::showMenuBarItem(settings));
    EXPECT_FALSE(ViewSettings::showInspector(settings));

    // Real booleans under the same keys replace the strings and do take effect.
    settings.setBoolean(ViewSettings::menuBarKey, false);
    settings.setBoolean(ViewSettings::inspectorKey, true);
    EXPECT_FALSE(ViewSettings::showMenuBarItem(settings));
    EXPECT_TRUE(ViewSettings::showInspector(settings));
}

TEST(ViewSettings, ThemeGivesTheWindowScheme)
{
    // Following the system is the absence of a scheme, not a third one.
    EXPECT_EQ(colorScheme(ThemePreference::system), std::nullopt);
    EXPECT_EQ(colorScheme(ThemePreference::light), ColorScheme::light);
    EXPECT_EQ(colorScheme(ThemePreference::dark), ColorScheme::dark);
}

TEST(ViewSettings, PortalColorScheme)
{
    struct Case {
        std::optional<QVariant> value;
        std::optional<ColorScheme> scheme;
    };
    // The numbers 1 and 2 mean dark and light, signed or unsigned, and other numbers mean no
    // preference. QVariant would convert both the string "1" and true to the number 1, so the type
    // has to be checked before the value. The first row has no variant at all, the last an invalid
    // one.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QVariant(0u), std::nullopt},
        {QVariant(1u), ColorScheme::dark},
        {QVariant(2u), ColorScheme::light},
        {QVariant(1), ColorScheme::dark},
        {QVariant(7u), std::nullopt},
        {QVariant(QStringLiteral("1")), std::nullopt},
        {QVariant(true), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portalColorScheme(c.value), c.scheme) << (c.value ? c.value->toString().toStdString() : "(none)");
}

TEST(AppIconController, ChoosesTheIconFromBothSettings)
{
    using I = AppIconPreference;
    using T = ThemePreference;
    struct Case {
        I icon;
        T theme;
        bool systemDark;
        bool dark;
    };
    // A light or dark icon setting wins outright. Automatic takes the theme, and only the system
    // theme asks the desktop: automatic with the light theme stays light though the desktop is
    // dark.
    const Case cases[] = {
        {I::automatic, T::dark, false, true},   {I::automatic, T::light, true, false},
        {I::automatic, T::system, true, true},  {I::automatic, T::system, false, false},
        {I::light, T::dark, true, false},       {I::dark, T::light, false, true},
        {I::dark, T::system, false, true},      {I::light, T::system, true, false},
    };
    for (const Case& c : cases) {
        // Empty until the controller calls back, so a missing call fails for either expected
        // value.
        std::optional<bool> shown;
        AppIconController controller([&shown](bool dark) { shown = dark; }, [&c] { return c.systemDark; });
        controller.apply(c.icon, c.theme);
        EXPECT_EQ(shown, c.dark) << static_cast<int>(c.icon) << " " << static_cast<int>(c.theme) << " " << c.systemDark;
    }
}

TEST(AppIconController, FollowsTheDesktopOnlyForAutomaticUnderSystem)
{
    bool systemDark = false;
    std::vector<bool> shown;
    AppIconController controller([&shown](bool dark) { shown.push_back(dark); }, [&systemDark] { return systemDark; });

    // Nothing is applied before the first apply, not even on a desktop change.
    systemDark = true;
    controller.systemAppearanceChanged();
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(controller.observing());

    controller.apply(AppIconPreference::dark, ThemePreference::system);
    systemDark = false;
    controller.systemAppearanceChanged();
    // The one entry is from apply(); a fixed dark icon ignores the desktop turning light.
    EXPECT_EQ(shown, std::vector<bool>({true}));

    controller.apply(AppIconPreference::automatic, ThemePreference::system);
    systemDark = true;
    controller.systemAppearanceChanged();
    systemDark = false;
    controller.systemAppearanceChanged();
    // After the first true, apply() adds false for the light desktop, and the two changes add true
    // and then false.
    EXPECT_EQ(shown, std::vector<bool>({true, false, true, false}));

    controller.apply(AppIconPreference::automatic, ThemePreference::light);
    systemDark = true;
    controller.systemAppearanceChanged();
    // The light theme adds the fifth entry; the desktop turning dark after it adds none.
    EXPECT_EQ(shown.size(), 5u);
}
