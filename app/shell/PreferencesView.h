#pragma once

// The content of the Settings window: four tabs (General, Transcript, Sensitive Data,
// Prompts) whose selection is stored under "prefs.selectedTab" at every change and follows
// that value whenever it is written elsewhere. General edits the view settings the shell
// keeps itself; Transcript and Sensitive Data edit the model's settings beside a live
// preview.

#ifndef Q_MOC_RUN
#include "app/model/ModelValues.h"
#endif

#include <QTabWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;

namespace ostrel {

class AppModel;
class KeyCap;
class KeyCap;
class Segments;
class Settings;
class SettingRow;
class Switch;

class PreferencesView : public QTabWidget {
    Q_OBJECT
public:
    struct Hooks {
        // A view setting was written (theme, icon, tray item): the shell applies it.
        std::function<void()> viewSettingsChanged;
        // "Replay": close Settings, bring the main window forward, replay the welcome.
        std::function<void()> replay;
        // The Prompts tab; none: a stand-in until it exists.
        std::function<QWidget*()> makePromptsTab;
        // The privacy line under the General tab; none: nothing there yet.
        std::function<QWidget*()> makePrivacyLine;
        // Whether the Quick Copy key was grabbed; none: it was not.
        std::function<bool()> quickCopyWorks;
        // Whether the session grants no global keys; none: judged from the session's variables.
        std::function<bool()> wayland;
        // Whether the desktop has a tray for Ostrel's icon; none: it has.
        std::function<bool()> trayAvailable;
        // Puts a text on the clipboard (the Quick Copy command); none: the desktop's clipboard.
        std::function<void(const QString&)> copyText;
    };

    // The room each tab's page has; the tab bar sits above it, outside it.
    static constexpr QSize pageSize{820, 580};

    PreferencesView(AppModel& model, Settings& settings, Hooks hooks, QWidget* parent = nullptr);
    ~PreferencesView() override;

    // Reads "prefs.selectedTab" again and shows that tab (General for an unknown value).
    void followStoredTab();
    // Reads the view settings again into the General tab's controls.
    void refreshGeneral();
    SettingsTab shownTab() const;

    // The General tab's controls, for the window's tests and pictures.
    Segments* themePicker() const { return theme_; }
    Segments* appIconPicker() const { return appIcon_; }
    Switch* dripSwitch() const { return drip_; }
    Switch* menuBarSwitch() const { return menuBar_; }
    SettingRow* shortcutRow() const { return shortcutRow_; }
    SettingRow* trayRow() const { return trayRow_; }
    KeyCap* shortcutCap() const { return shortcutCap_; }
    // Copies the Quick Copy command; shown only where the key cannot be had.
    QAbstractButton* copyCommandButton() const { return copyCommand_; }
    // Every switch of the Transcript and Sensitive Data tabs, by row title.
    Switch* modelSwitch(const QString& title) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Puts each tab's symbol on it in the accent of the current scheme.
    void tintTabIcons();
    struct Bound {
        Switch* control;
        std::function<bool()> read;
    };

    QWidget* makeGeneralTab();
    QWidget* makeTranscriptTab();
    QWidget* makeSensitiveDataTab();
    QWidget* makePreviewPane(int sample, QWidget* controls);
    SettingRow* bindSwitchRow(const QString& title, std::optional<QString> detail, std::optional<QString> symbol,
                              std::function<bool()> read, std::function<void(bool)> write);
    void refreshModelSwitches();
    void refreshShortcut();
    void tabChosen(int index);

    AppModel& model_;
    Settings& settings_;
    Hooks hooks_;
    bool following_ = false;
    Segments* theme_ = nullptr;
    Segments* appIcon_ = nullptr;
    Switch* drip_ = nullptr;
    Switch* menuBar_ = nullptr;
    SettingRow* shortcutRow_ = nullptr;
    SettingRow* trayRow_ = nullptr;
    KeyCap* shortcutCap_ = nullptr;
    QAbstractButton* copyCommand_ = nullptr;
    std::vector<Bound> bound_;
};

}  // namespace ostrel
