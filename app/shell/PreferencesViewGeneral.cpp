// The General tab: look and sound, Quick Copy, and the introduction replay.

#include "app/shell/PreferencesView.h"
#include "app/platform/QtStrings.h"

#include "app/shell/SettingsRules.h"
#include "app/style/AnnouncementLabel.h"
#include "app/style/KeyCap.h"
#include "app/style/KitScrollBar.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/Segments.h"
#include "app/style/SettingRow.h"
#include "app/style/SettingsSection.h"
#include "app/style/Switch.h"

#include "app/platform/hotkey/HotKeySession.h"

#include "ostrelkit/platform/Environment.h"
#include "ostrelkit/platform/PlatformTexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// A segmented picker 220 wide, named for screen readers by its hidden title.
Segments* picker(const QString& title, std::vector<Segments::Item> items, const QString& selection)
{
    auto* segments = new Segments;
    segments->setItems(std::move(items));
    segments->setSelection(selection);
    segments->setAccessibleName(title);
    segments->setFixedWidth(220);
    return segments;
}

QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    KitScrollBar::install(*scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The keyboard moves among the controls inside, which the view scrolls into sight: the
    // view itself is no stop a screen reader would land on without a name.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

}  // namespace

QWidget* PreferencesView::makeGeneralTab()
{
    const PreferencesState state = PreferencesState::read(settings_);

    auto* column = new QWidget;
    column->setMaximumWidth(560);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);

    auto* look = new SettingsSection(QStringLiteral("Look and sound"));
    theme_ = picker(QStringLiteral("Theme"),
                    {{QStringLiteral("system"), QStringLiteral("System"), {}, {}},
                     {QStringLiteral("light"), QStringLiteral("Light"), {}, {}},
                     {QStringLiteral("dark"), QStringLiteral("Dark"), {}, {}}},
                    qtString(rawValue(state.theme)));
    theme_->setOnSelect([this](const Segments::Item& item) {
        if (const auto theme = themePreference(item.id.toStdString())) {
            storeTheme(settings_, *theme);
            theme_->setSelection(item.id);
            if (hooks_.viewSettingsChanged)
                hooks_.viewSettingsChanged();
        }
    });
    look->addRow(new SettingRow(QStringLiteral("Theme"), std::nullopt, std::nullopt, theme_));
    look->addRow(new RowDivider(16));
    appIcon_ = picker(QStringLiteral("App icon"),
                      {{QStringLiteral("automatic"), QStringLiteral("Automatic"), {}, {}},
                       {QStringLiteral("light"), QStringLiteral("Light"), {}, {}},
                       {QStringLiteral("dark"), QStringLiteral("Dark"), {}, {}}},
                      qtString(rawValue(state.appIcon)));
    appIcon_->setOnSelect([this](const Segments::Item& item) {
        if (const auto icon = appIconPreference(item.id.toStdString())) {
            storeAppIcon(settings_, *icon);
            appIcon_->setSelection(item.id);
            if (hooks_.viewSettingsChanged)
                hooks_.viewSettingsChanged();
        }
    });
    look->addRow(new SettingRow(QStringLiteral("App icon"), QStringLiteral("Automatic follows the theme."), std::nullopt,
                                appIcon_));
    look->addRow(new RowDivider(16));
    look->addRow(bindSwitchRow(
        QStringLiteral("Play a soft sound when you copy"), qtString(platformText("Only when macOS interface sounds are on.")),
        std::nullopt, [this] { return PreferencesState::read(settings_).dripSound; },
        [this](bool on) { storeDripSound(settings_, on); }));
    drip_ = bound_.back().control;
    stack->addWidget(look);

    auto* quickCopy = new SettingsSection(QStringLiteral("Quick Copy"));
    // Where no application can have the key, a button beside the cap copies the command that
    // the desktop's keyboard settings bind instead.
    auto* shortcutControls = new QWidget;
    auto* shortcutLayout = new QHBoxLayout(shortcutControls);
    shortcutLayout->setContentsMargins(0, 0, 0, 0);
    shortcutLayout->setSpacing(8);
    copyCommand_ = new SecondaryGlassButton(QStringLiteral("Copy Command"), true);
    connect(copyCommand_, &QAbstractButton::clicked, this, [this] {
        if (hooks_.copyText)
            hooks_.copyText(quickCopyCommand());
        else
            QGuiApplication::clipboard()->setText(quickCopyCommand());
        // Nothing on screen changes.
        AnnouncementLabel::sayIn(copyCommand_, QStringLiteral("Command copied."));
    });
    shortcutLayout->addWidget(copyCommand_);
    shortcutCap_ = new KeyCap(quickCopyShortcutText(), false, quickCopyShortcutSpoken());
    shortcutLayout->addWidget(shortcutCap_);
    shortcutRow_ = new SettingRow(QStringLiteral("Shortcut"), QString(), std::nullopt, shortcutControls);
    quickCopy->addRow(shortcutRow_);
    quickCopy->addRow(new RowDivider(16));
    const QString menuBarTitle = qtString(platformText("Show Ostrel in the menu bar"));
    trayRow_ = bindSwitchRow(
        menuBarTitle, QString(), std::nullopt, [this] { return PreferencesState::read(settings_).showMenuBarItem; },
        [this](bool on) {
            if (storeShowMenuBarItem(settings_, on) && hooks_.viewSettingsChanged)
                hooks_.viewSettingsChanged();
        });
    quickCopy->addRow(trayRow_);
    menuBar_ = bound_.back().control;
    refreshShortcut();
    stack->addWidget(quickCopy);

    auto* start = new SettingsSection(QStringLiteral("Getting started"));
    auto* replay = new SecondaryGlassButton(QStringLiteral("Replay"));
    connect(replay, &QAbstractButton::clicked, this, [this] {
        if (hooks_.replay)
            hooks_.replay();
    });
    start->addRow(new SettingRow(QStringLiteral("Introduction"),
                                 QStringLiteral("Replay the welcome pages and the tour of the window."), std::nullopt,
                                 replay));
    stack->addWidget(start);

    if (hooks_.makePrivacyLine)
        stack->addWidget(hooks_.makePrivacyLine(), 0, Qt::AlignHCenter);
    stack->addStretch(1);

    // The column stays centred, at most 560 wide, 24 in from every edge.
    auto* page = new QWidget;
    auto* centred = new QHBoxLayout(page);
    centred->setContentsMargins(24, 24, 24, 24);
    centred->addStretch(0);
    centred->addWidget(column, 1);
    centred->addStretch(0);
    return scrolling(page);
}

void PreferencesView::refreshGeneral()
{
    const PreferencesState state = PreferencesState::read(settings_);
    theme_->setSelection(qtString(rawValue(state.theme)));
    appIcon_->setSelection(qtString(rawValue(state.appIcon)));
    refreshModelSwitches();
    refreshShortcut();
}

void PreferencesView::refreshShortcut()
{
    if (shortcutRow_ == nullptr || trayRow_ == nullptr)
        return;
    // Read each time the tab is drawn: the key may be grabbed after Settings opened.
    const bool works = hooks_.quickCopyWorks && hooks_.quickCopyWorks();
    const bool wayland =
        hooks_.wayland ? hooks_.wayland() : hotKeySession(Environment::process()) == HotKeySession::wayland;
    const ShortcutState state = shortcutState(works, wayland);
    // The tray may come or go while Settings is open (a panel started or quit).
    const bool tray = !hooks_.trayAvailable || hooks_.trayAvailable();
    const QString detail = QString::fromStdString(shortcutDetail(state, tray));
    shortcutRow_->setDetail(detail);
    // Tab reaches the button and not the row's sentence, which says what the command is for.
    copyCommand_->setAccessibleDescription(detail);
    // A key no application can have is no key to show: the row names the command instead.
    shortcutCap_->setVisible(state != ShortcutState::unavailable);
    copyCommand_->setVisible(state == ShortcutState::unavailable);
    trayRow_->setDetail(qtString(trayDetail(tray)));
}

}  // namespace ostrel
