#include "app/shell/PreferencesView.h"
#include "app/setup/PrivacyLine.h"
#include "app/shell/SettingsPreview.h"
#include "app/shell/SettingsSignals.h"
#include "app/shell/SettingsWindow.h"
#include "app/style/KeyCap.h"
#include "app/style/SettingRow.h"
#include "app/style/SettingsSection.h"
#include "app/style/SetupCard.h"
#include "app/style/SegmentButton.h"
#include "app/style/Segments.h"
#include "app/style/Switch.h"

#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"
#include "app/support/NamelessFocusable.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QLayout>
#include <QScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QTabBar>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "app/style/AnnouncementLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The scroll views of a tab, the tab itself first when it is one.
QList<QScrollArea*> columnsOf(QWidget* tab)
{
    QList<QScrollArea*> columns = tab->findChildren<QScrollArea*>();
    if (auto* itself = qobject_cast<QScrollArea*>(tab))
        columns.prepend(itself);
    return columns;
}

class SettingsWindowTest : public ::testing::Test {
protected:
    ~SettingsWindowTest() override
    {
        window.reset();
        home.settle();
        model.reset();
    }
    SettingsWindow& open(PreferencesView::Hooks hooks = {})
    {
        if (!hooks.wayland)
            hooks.wayland = [] { return false; };
        window = std::make_unique<SettingsWindow>(*model, observed, std::move(hooks));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return *window;
    }
    PreferencesView& view() { return *window->preferences(); }

    ModelHome home;
    SettingsSignals observed{home.settings};
    std::unique_ptr<AppModel> model = home.makeModel();
    std::unique_ptr<SettingsWindow> window;
};

}  // namespace

TEST_F(SettingsWindowTest, TheTabFollowsEveryWriteOfTheStoredTabAndStoresTheUsersChoice)
{
    open();
    EXPECT_EQ(view().count(), 4);
    EXPECT_EQ(view().shownTab(), SettingsTab::general);
    observed.setString("prefs.selectedTab", "prompts");
    EXPECT_EQ(view().shownTab(), SettingsTab::prompts);
    observed.setString("prefs.selectedTab", "Sensitive");
    EXPECT_EQ(view().shownTab(), SettingsTab::general);
    // Following a write stores nothing back.
    EXPECT_EQ(home.settings.string("prefs.selectedTab"), "Sensitive");

    view().setCurrentIndex(2);
    EXPECT_EQ(home.settings.string("prefs.selectedTab"), "sensitiveData");
    window.reset();
    open();
    EXPECT_EQ(view().shownTab(), SettingsTab::sensitiveData);
}

TEST_F(SettingsWindowTest, SwitchesWriteThroughTheModelAndFollowItsChanges)
{
    open();
    Switch* street = view().modelSwitch(QStringLiteral("Street addresses"));
    ASSERT_NE(street, nullptr);
    EXPECT_FALSE(street->isChecked());
    street->click();
    EXPECT_TRUE(model->enabledScrubbers().contains(ScrubberCategory::postalAddress));
    EXPECT_EQ(home.settings.boolean("sensitive.scrubber.postalAddress"), true);

    Switch* photos = view().modelSwitch(QStringLiteral("Show photos and files"));
    ASSERT_NE(photos, nullptr);
    EXPECT_TRUE(photos->isChecked());
    // A screen reader toggles without a click: that writes too.
    photos->toggle();
    EXPECT_EQ(home.settings.boolean("trim.dropAttachmentPlaceholders"), true);
    EXPECT_TRUE(model->trim().dropAttachmentPlaceholders);

    // Changed elsewhere: the open tab shows it at once, and writes nothing on the way.
    Switch* cards = view().modelSwitch(QStringLiteral("Card numbers"));
    ASSERT_NE(cards, nullptr);
    EXPECT_TRUE(cards->isChecked());
    model->setDetector(SecretCategory::creditCard, false);
    EXPECT_FALSE(cards->isChecked());
    EXPECT_EQ(home.settings.boolean("sensitive.detector.creditCard"), false);
}

TEST_F(SettingsWindowTest, ThePreviewFollowsTheModelsSettings)
{
    open();
    const auto previews = view().findChildren<SettingsPreview*>();
    ASSERT_EQ(previews.size(), 2);
    SettingsPreview* group = previews[0]->sample() == SettingsPreview::Sample::group ? previews[0] : previews[1];
    const auto hasEvent = [group] {
        for (const auto& line : group->shownLines())
            if (line.text.contains(QStringLiteral("Maya added Alex")))
                return true;
        return false;
    };
    EXPECT_TRUE(hasEvent());
    view().modelSwitch(QStringLiteral("Show who joined or left"))->click();
    EXPECT_FALSE(hasEvent());
    const auto before = group->shownLines();
    // Merging chats changes the list, not the preview.
    model->setMergeChangedMembership(false);
    EXPECT_EQ(group->shownLines(), before);
}

TEST_F(SettingsWindowTest, ScreenReadersHearTheNamesOfTheRows)
{
    open();
    EXPECT_EQ(view().themePicker()->accessibleName().toStdString(), "Theme");
    EXPECT_EQ(view().appIconPicker()->accessibleName().toStdString(), "App icon");
    EXPECT_EQ(view().dripSwitch()->accessibleName().toStdString(), "Play a soft sound when you copy");
    EXPECT_EQ(view().menuBarSwitch()->accessibleName().toStdString(), "Show Ostrel in the system tray");
    auto* cap = view().shortcutRow()->control()->findChild<KeyCap*>();
    ASSERT_NE(cap, nullptr);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(cap);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name).toStdString(), "Super Alt L");
    EXPECT_EQ(cap->label().toStdString(), "Super+Alt+L");
    QAccessibleInterface* street = QAccessible::queryAccessibleInterface(view().modelSwitch(QStringLiteral("Street addresses")));
    ASSERT_NE(street, nullptr);
    EXPECT_EQ(street->role(), QAccessible::CheckBox);
    EXPECT_EQ(street->text(QAccessible::Name).toStdString(), "Street addresses");
}

TEST_F(SettingsWindowTest, GeneralControlsStoreAndTellTheShell)
{
    int applied = 0;
    int replays = 0;
    open({.viewSettingsChanged = [&applied] { ++applied; }, .replay = [&replays] { ++replays; }});
    Segments* theme = view().themePicker();
    ASSERT_EQ(theme->count(), 3);
    theme->segment(2)->click();
    EXPECT_EQ(home.settings.string("appearance.theme"), "dark");
    EXPECT_EQ(theme->selection().toStdString(), "dark");
    EXPECT_EQ(applied, 1);

    // The tray item is touched only by a real change.
    view().menuBarSwitch()->click();
    EXPECT_EQ(home.settings.boolean("quickCopy.menuBar"), false);
    EXPECT_EQ(applied, 2);

    view().dripSwitch()->click();
    EXPECT_EQ(home.settings.boolean("distill.sound"), false);

    EXPECT_EQ(view().shortcutRow()->detail().toStdString(),
              "Another app uses this shortcut, so it does not open Quick Copy. Use the tray icon.");
}

// Where no application can have the key (GNOME on Wayland), the row names the command to bind
// instead, and its button copies it; where the key works or another application took it,
// the button is not there.
TEST_F(SettingsWindowTest, AWaylandSessionNamesTheCommandToBindAndCopiesIt)
{
    std::vector<QString> copied;
    SettingsWindow& shown = open({.quickCopyWorks = [] { return false; },
                                  .wayland = [] { return true; },
                                  .copyText = [&copied](const QString& text) { copied.push_back(text); }});
    shown.show();
    EXPECT_EQ(view().shortcutRow()->detail().toStdString(),
              "Global shortcuts are not available in this session. To open Quick Copy from any app, add a custom "
              "shortcut with the command ostrel quick-copy in your desktop\u2019s keyboard settings.");
    QAbstractButton* copy = view().copyCommandButton();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_EQ(copy->text().toStdString(), "Copy Command");
    // Tab reaches the button, not the row's sentence: the button carries it for readers.
    EXPECT_EQ(copy->accessibleDescription(), view().shortcutRow()->detail());
    copy->click();
    EXPECT_EQ(copied, std::vector<QString>{QStringLiteral("ostrel quick-copy")});
    // The copy shows nothing on screen: readers are told of it.
    auto* said = shown.findChild<AnnouncementLabel*>();
    ASSERT_NE(said, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([said] { return !said->isWaiting(); }, 10000));
    EXPECT_EQ(said->text().toStdString(), "Command copied.");
    EXPECT_TRUE(said->isVisible());
    shown.close();

    for (const bool works : {true, false}) {
        SettingsWindow& other = open({.quickCopyWorks = [works] { return works; }, .wayland = [] { return false; }});
        other.show();
        EXPECT_FALSE(view().copyCommandButton()->isVisible()) << works;
        other.close();
    }
}

// The Quick Copy section as the session allows it. Where no application can have a global key
// there is no key cap beside the sentence that says so; without a tray nothing sends the user
// to a tray icon, and the tray switch says that none shows in this session.
TEST_F(SettingsWindowTest, TheQuickCopySectionShowsOnlyTheWaysInThisSessionHas)
{
    const QString noTray = QStringLiteral("This desktop shows no tray, so the icon does not appear in this session.");
    struct Case {
        bool works;
        bool wayland;
        bool tray;
        bool cap;
        QString trayDetail;
        QString shortcutDetail;
    };
    const std::vector<Case> cases{
        {true, false, true, true, QStringLiteral("Quick Copy is one click away."),
         QStringLiteral("Opens Quick Copy from any app.")},
        {true, false, false, true, noTray, QStringLiteral("Opens Quick Copy from any app.")},
        {false, false, true, true, QStringLiteral("Quick Copy is one click away."),
         QStringLiteral("Another app uses this shortcut, so it does not open Quick Copy. Use the tray icon.")},
        {false, false, false, true, noTray,
         QStringLiteral("Another app uses this shortcut, so it does not open Quick Copy. Bind a key to ostrel "
                        "quick-copy in your desktop\u2019s keyboard settings instead.")},
        {false, true, false, false, noTray,
         QStringLiteral("Global shortcuts are not available in this session. To open Quick Copy from any app, add a "
                        "custom shortcut with the command ostrel quick-copy in your desktop\u2019s keyboard settings.")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message() << "works " << each.works << ", wayland " << each.wayland << ", tray " << each.tray);
        SettingsWindow& shown = open({.quickCopyWorks = [&each] { return each.works; },
                                      .wayland = [&each] { return each.wayland; },
                                      .trayAvailable = [&each] { return each.tray; }});
        shown.show();
        ASSERT_NE(view().shortcutCap(), nullptr);
        EXPECT_EQ(view().shortcutCap()->isVisible(), each.cap);
        EXPECT_EQ(view().shortcutRow()->detail(), each.shortcutDetail);
        EXPECT_EQ(view().trayRow()->detail(), each.trayDetail);
        if (!each.tray)
            for (const QLabel* label : view().findChildren<QLabel*>())
                if (label->isVisible())
                    EXPECT_FALSE(label->text().contains(QStringLiteral("tray icon")) ||
                                 label->text().contains(QStringLiteral("one click away")))
                        << label->text().toStdString();
        shown.close();
    }
}

// Every tab at the window's fixed size, with the privacy line the application gives General:
// each card lies whole inside the part of its column that shows, and a column shows its
// scroll bar only when its content is taller than the column.
TEST_F(SettingsWindowTest, EveryCardIsDrawnWholeAndAColumnScrollsOnlyWhenItsContentDoesNotFit)
{
    SettingsWindow& shown = open({.makePrivacyLine = []() -> QWidget* { return new PrivacyLine; }});
    shown.show();
    for (int tab = 0; tab < view().count(); ++tab) {
        view().setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const std::string name = view().tabText(tab).toStdString();
        for (QScrollArea* column : columnsOf(view().widget(tab))) {
            if (!column->isVisible() || column->widget() == nullptr)
                continue;
            QWidget* viewport = column->viewport();
            const bool fits = column->widget()->minimumSizeHint().height() <= viewport->height() ||
                              column->widget()->sizeHint().height() <= column->height();
            EXPECT_EQ(column->verticalScrollBar()->isVisible(), !fits) << name;
            for (SettingsSection* section : column->widget()->findChildren<SettingsSection*>()) {
                const QRect card(section->card()->mapTo(viewport, QPoint(0, 0)), section->card()->size());
                EXPECT_GE(card.left(), 0) << name;
                EXPECT_LE(card.right(), viewport->width() - 1) << name << ": the card ends at " << card.right()
                                                               << " in a column " << viewport->width() << " wide";
            }
        }
    }
    // The General tab's content fits the window: no scroll bar there.
    view().setCurrentIndex(0);
    QCoreApplication::processEvents();
    for (QScrollArea* column : columnsOf(view().widget(0)))
        EXPECT_FALSE(column->verticalScrollBar()->isVisible()) << column->widget()->sizeHint().height() << " in "
                                                               << column->viewport()->height();
}

// A hairline between two rows of a card stops where the rows' content does, short of the
// card's edge, in every tab and in either scheme: it never runs over the card's border.
TEST_F(SettingsWindowTest, TheHairlinesBetweenRowsStayInsideTheirCards)
{
    SettingsWindow& shown = open({.makePrivacyLine = []() -> QWidget* { return new PrivacyLine; }});
    shown.show();
    int seen = 0;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        setWindowColorScheme(&shown, scheme);
        for (int tab = 0; tab < view().count(); ++tab) {
            view().setCurrentIndex(tab);
            QCoreApplication::processEvents();
            const std::string name = view().tabText(tab).toStdString();
            for (SettingsSection* section : view().widget(tab)->findChildren<SettingsSection*>()) {
                if (!section->isVisible())
                    continue;
                QWidget* card = section->card();
                const QImage picture = card->grab().toImage();
                const QColor ink = Color::panelBorder().resolved(scheme);
                for (RowDivider* divider : card->findChildren<RowDivider*>()) {
                    if (!divider->isVisible())
                        continue;
                    ++seen;
                    const int y = divider->mapTo(card, QPoint(0, 0)).y();
                    // The last 16 points of the line's row, the card's border aside, show the
                    // card's face as the rows' trailing padding does.
                    for (int x = picture.width() - 16; x < picture.width() - 2; ++x) {
                        const QColor pixel = picture.pixelColor(x, y);
                        EXPECT_NE(pixel.rgb(), ink.rgb())
                            << name << ": the hairline under \"" << section->findChild<QLabel*>()->text().toStdString()
                            << "\" runs on at " << x << " of a card " << picture.width() << " wide";
                        if (pixel.rgb() == ink.rgb())
                            break;
                    }
                }
            }
        }
    }
    EXPECT_GT(seen, 0) << "no hairline was drawn";
}

TEST_F(SettingsWindowTest, EscapeClosesTheWindowFromWhereverTheKeyboardIs)
{
    SettingsWindow& shown = open();
    shown.show();
    QApplication::setActiveWindow(&shown);
    QCoreApplication::processEvents();
    // Wherever the keyboard stands, a control that does not take Escape passes it on.
    QWidget* focused = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &shown;
    QTest::keyClick(focused, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown.isVisible());
}

// On every tab, each control a screen reader can land on says what it is: the pages' scroll
// views and the tab view itself take no keyboard of their own.
TEST_F(SettingsWindowTest, EveryControlTheKeyboardReachesHasAName)
{
    SettingsWindow& shown = open();
    shown.show();
    QApplication::setActiveWindow(&shown);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown, 60000));
    for (int tab = 0; tab < view().count(); ++tab) {
        view().setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QStringList nameless = namelessFocusable(&shown);
        EXPECT_TRUE(nameless.isEmpty()) << view().tabText(tab).toStdString() << ": "
                                        << nameless.join(QStringLiteral(", ")).toStdString();
    }
}

namespace {

// The tabs are the kit's toolbar of choices in either scheme: the chosen one sits on the
// accent's soft capsule, the others on the window's own paper, every title readable.
TEST_F(SettingsWindowTest, TheChosenTabSitsOnTheAccentsCapsuleInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        SettingsWindow& shown = open();
        giveScheme(shown, scheme);
        shown.show();
        QCoreApplication::processEvents();
        QTabBar* tabs = view().tabBar();
        ASSERT_GE(tabs->count(), 2);
        const QImage picture = shown.grab(QRect(tabs->mapTo(&shown, QPoint(0, 0)), tabs->size())).toImage();
        const QColor paper = groundOf(picture);
        const QColor wash = blended(paper, Color::brandAccent().resolved(scheme), 0.15);
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
                   std::abs(a.blue() - b.blue()) <= 6;
        };
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = tabs->tabRect(i);
            // Between the tab's symbol and its title, clear of both, a little in from its side.
            const QColor under = picture.pixelColor(tab.left() + 8, tab.center().y());
            EXPECT_EQ(near(under, wash), i == tabs->currentIndex())
                << "tab " << i << " stands on " << under.name().toStdString() << ", the wash is "
                << wash.name().toStdString();
            const double contrast = inkContrast(picture.copy(tab.adjusted(10, tab.height() / 2, -10, -6)));
            EXPECT_GE(contrast, 4.5) << "tab " << i << "'s title reads at " << contrast << ":1";
        }
    }
}

}  // namespace
// Ctrl+Tab and Ctrl+Shift+Tab from a control of a page hand the keyboard to the tab they
// chose, which screen readers name, and never on into a page nothing names.
TEST_F(SettingsWindowTest, CtrlTabLeavesTheKeyboardOnTheTabItChose)
{
    SettingsWindow& shown = open();
    shown.show();
    QApplication::setActiveWindow(&shown);
    QCoreApplication::processEvents();
    struct Case {
        Qt::KeyboardModifiers modifiers;
        SettingsTab reached;
    };
    const Case cases[] = {{Qt::ControlModifier, SettingsTab::transcript},
                          {Qt::ControlModifier | Qt::ShiftModifier, SettingsTab::general}};
    for (const Case& c : cases) {
        // A control of the page on show has the keyboard.
        QWidget* from = nullptr;
        for (QWidget* each : view().currentWidget()->findChildren<QWidget*>())
            if ((each->focusPolicy() & Qt::TabFocus) && each->isVisible() && each->isEnabled() &&
                qobject_cast<QAbstractButton*>(each) != nullptr) {
                from = each;
                break;
            }
        ASSERT_NE(from, nullptr);
        from->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), from);
        QTest::keyClick(from, Qt::Key_Tab, c.modifiers);
        QCoreApplication::processEvents();
        EXPECT_EQ(view().shownTab(), c.reached);
        EXPECT_EQ(QApplication::focusWidget(), view().tabBar())
            << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}
