/*
 * Checks the rules behind the settings screen without opening a window. The storage tests put
 * values into an in-memory store, either directly or through the store functions, then read them
 * back as a PreferencesState or by their literal keys. A counting wrapper around that store shows
 * whether a call wrote at all, which the stored value alone could not tell. The remaining tests
 * compare fixed inputs with the exact titles, symbols, insets, sentences and key names the screen
 * uses. Each test builds what it needs, so they share no state and can run in any order.
 */
#include "app/shell/SettingsRules.h"

#include "ostrelkit/platform/MemorySettings.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// Counts the writes that reach the store.
class CountingSettings final : public Settings {
public:
    // Raised by the three setters only, before they forward; remove passes through uncounted.
    int writes = 0;
    MemorySettings inner;

    bool contains(std::string_view key) const override { return inner.contains(key); }
    std::optional<std::string> string(std::string_view key) const override { return inner.string(key); }
    std::optional<bool> boolean(std::string_view key) const override { return inner.boolean(key); }
    std::optional<Data> data(std::string_view key) const override { return inner.data(key); }
    void setString(std::string_view key, std::string_view value) override
    {
        ++writes;
        inner.setString(key, value);
    }
    void setBoolean(std::string_view key, bool value) override
    {
        ++writes;
        inner.setBoolean(key, value);
    }
    void setData(std::string_view key, const Data& value) override
    {
        ++writes;
        inner.setData(key, value);
    }
    void remove(std::string_view key) override { inner.remove(key); }
};

}  // namespace

TEST(SettingsRules, FirstLaunchReadsEveryDefault)
{
    // Const, so reading the preferences cannot save the defaults into the store.
    const MemorySettings empty;
    const PreferencesState state = PreferencesState::read(empty);
    EXPECT_EQ(state.theme, ThemePreference::system);
    EXPECT_EQ(state.appIcon, AppIconPreference::automatic);
    EXPECT_EQ(state.selectedTab, SettingsTab::general);
    EXPECT_TRUE(state.dripSound);
    EXPECT_TRUE(state.showMenuBarItem);
}

// A stored tab must match a known name in full, including case and spaces; anything else opens
// General. So "prompts " with its trailing space and "SensitiveData" with its capital S both read
// as general.
TEST(SettingsRules, StoredTabReadsExactlyElseGeneral)
{
    const std::pair<const char*, SettingsTab> cases[] = {
        {"general", SettingsTab::general},         {"transcript", SettingsTab::transcript},
        {"sensitiveData", SettingsTab::sensitiveData}, {"prompts", SettingsTab::prompts},
        {"SensitiveData", SettingsTab::general},   {"sensitive", SettingsTab::general},
        {"", SettingsTab::general},                {"prompts ", SettingsTab::general},
    };
    for (const auto& [stored, expected] : cases) {
        // A fresh store for each case, so no value is left over from the case before.
        MemorySettings settings;
        settings.setString(Prefs::selectedTab, stored);
        EXPECT_EQ(PreferencesState::read(settings).selectedTab, expected) << '"' << stored << '"';
    }
    // A boolean under the tab's key is treated like an unknown name, not as an error.
    MemorySettings wrongType;
    wrongType.setBoolean(Prefs::selectedTab, true);
    EXPECT_EQ(PreferencesState::read(wrongType).selectedTab, SettingsTab::general);
}

TEST(SettingsRules, EachControlWritesItsOwnKey)
{
    // Every value stored below differs from its first-launch default (dark against system, false
    // against on), so a store call that did nothing would show up.
    CountingSettings settings;
    storeTheme(settings, ThemePreference::dark);
    storeAppIcon(settings, AppIconPreference::light);
    storeSelectedTab(settings, SettingsTab::sensitiveData);
    storeDripSound(settings, false);
    // The keys are spelled out here instead of taken from Prefs: renaming one would orphan the
    // values users have already saved, and this makes such a change fail.
    EXPECT_EQ(settings.string("appearance.theme"), "dark");
    EXPECT_EQ(settings.string("appearance.appIcon"), "light");
    EXPECT_EQ(settings.string("prefs.selectedTab"), "sensitiveData");
    EXPECT_EQ(settings.boolean("distill.sound"), false);
    const PreferencesState state = PreferencesState::read(settings);
    EXPECT_EQ(state.theme, ThemePreference::dark);
    EXPECT_EQ(state.selectedTab, SettingsTab::sensitiveData);
    EXPECT_FALSE(state.dripSound);
}

// The return value says whether anything changed, judged against the value in effect, default
// included. From an empty store, true returns false and leaves the key absent, the first false
// writes and returns true, and the second false returns false, so the count ends at 1.
TEST(SettingsRules, TraySwitchWritesOnlyAChange)
{
    CountingSettings settings;
    EXPECT_FALSE(storeShowMenuBarItem(settings, true));  // the default is already on
    EXPECT_EQ(settings.writes, 0);
    EXPECT_FALSE(settings.contains("quickCopy.menuBar"));
    EXPECT_TRUE(storeShowMenuBarItem(settings, false));
    EXPECT_EQ(settings.boolean("quickCopy.menuBar"), false);
    EXPECT_FALSE(storeShowMenuBarItem(settings, false));
    EXPECT_EQ(settings.writes, 1);
}

TEST(SettingsRules, TabsInOrderWithTitlesAndSymbols)
{
    const auto& tabs = settingsTabs();
    const char* titles[] = {"General", "Transcript", "Sensitive Data", "Prompts"};
    const char* symbols[] = {"gearshape", "text.justify.left", "eye.slash", "text.quote"};
    for (size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(tabs[i].title, titles[i]);
        EXPECT_EQ(tabs[i].symbol, symbols[i]);
        // The raw value is what gets stored, so turning a tab into its raw value and back must
        // give the same tab.
        EXPECT_EQ(settingsTab(rawValue(tabs[i].tab)), tabs[i].tab);
    }
}

// The first row has no divider, whatever the second argument. Later rows get an inset of 16, or 44
// when the second argument is true, and it does not grow with the index: row 9 gets the same 44 as
// row 1.
TEST(SettingsRules, DividersStartUnderTheTitleAndNeverAboveTheFirstRow)
{
    EXPECT_EQ(dividerInset(0, false), std::nullopt);
    EXPECT_EQ(dividerInset(0, true), std::nullopt);
    EXPECT_EQ(dividerInset(1, false), 16);
    EXPECT_EQ(dividerInset(1, true), 44);
    EXPECT_EQ(dividerInset(9, true), 44);
}

TEST(SettingsRules, OnlyRecoveryKeysAndInvisibleInkCarryADetail)
{
    // Runs over the whole category list, so a newly listed category without a title, or with an
    // unexpected detail, fails here.
    for (const SecretCategory category : allSecretCategories) {
        const bool expected = category == SecretCategory::recoveryKey || category == SecretCategory::invisibleInk;
        EXPECT_EQ(settingsDetail(category).has_value(), expected) << settingsTitle(category);
        EXPECT_FALSE(settingsTitle(category).empty());
    }
    EXPECT_EQ(settingsTitle(SecretCategory::idNumber), "Passport, license, and ID numbers");
    EXPECT_EQ(scrubberTitle(ScrubberCategory::postalAddress), "Street addresses");
    EXPECT_EQ(Prefs::Sensitive::scrubber(ScrubberCategory::postalAddress), "sensitive.scrubber.postalAddress");
}

TEST(SettingsRules, ShortcutRowSaysWhyTheKeyDoesNotWork)
{
    EXPECT_EQ(shortcutDetail(shortcutState(true, false), true), "Opens Quick Copy from any app.");
    // Once the first flag is true the second makes no difference; it only chooses between the two
    // failure sentences.
    EXPECT_EQ(shortcutDetail(shortcutState(true, true), true), "Opens Quick Copy from any app.");
    EXPECT_EQ(shortcutDetail(shortcutState(false, false), true),
              "Another app uses this shortcut, so it does not open Quick Copy. Use the tray icon.");
    // Where no application can have the key, the row names the command the desktop's keyboard
    // settings bind instead (GNOME shows no tray to point to).
    EXPECT_EQ(shortcutDetail(shortcutState(false, true), true),
              "Global shortcuts are not available in this session. To open Quick Copy from any app, add a custom "
              "shortcut with the command ostrel quick-copy in your desktop\u2019s keyboard settings.");
    // Ties the command written in the sentence to the one quickCopyCommand returns, so the two
    // cannot drift apart.
    EXPECT_NE(shortcutDetail(shortcutState(false, true), true).find(quickCopyCommand().toStdString()), std::string::npos);
}

// A key no application can have is shown nowhere as key caps; a key that works or that
// another application took is.
TEST(SettingsRules, KeyCapsOnlyForAKeyThatCanBeHad)
{
    const QStringList keys{QStringLiteral("Super"), QStringLiteral("Alt"), QStringLiteral("L")};
    EXPECT_EQ(quickCopyKeyCaps(ShortcutState::works), keys);
    EXPECT_EQ(quickCopyKeyCaps(ShortcutState::taken), keys);
    EXPECT_TRUE(quickCopyKeyCaps(ShortcutState::unavailable).isEmpty());
}

// The same three keys in the same order, joined by plus signs for display and by spaces for
// speech.
TEST(SettingsRules, ShortcutIsWrittenAndSpokenFromTheRealSequence)
{
    EXPECT_EQ(quickCopyShortcutText().toStdString(), "Super+Alt+L");
    EXPECT_EQ(quickCopyShortcutSpoken().toStdString(), "Super Alt L");
}
