/*
 * Drives the menu commands of a launched app and checks both what the items show and what running
 * them does to the model, the settings and the windows. The fixture writes the menu bar out as
 * text in two ways, from its actions and through the accessibility tree, so that the two can be
 * compared as strings. Tests launch through launchReady(), after putting in place any settings or
 * model the app should start with. They then run commands by value or by real key presses, and let
 * events or background work finish where a result arrives later.
 */
#include "app/shell/ShellFixture.h"

#include "app/shell/ExportWarningView.h"
#include "app/shell/HelpWindow.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/UndoMenuState.h"
#include "app/shell/ViewSettings.h"
#include "app/style/DesktopKeyStyle.h"
#include "app/page/PageInspector.h"
#include "app/page/Sidebar.h"
#include "app/prompts/PromptEditor.h"
#include "app/prompts/PromptField.h"
#include "app/prompts/PromptsSettingsView.h"
#include "app/reading/TranscriptDetail.h"
#include "app/reading/TranscriptTextView.h"
#include "app/reading/TranscriptView.h"

#include "app/support/EventsUntil.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <fstream>
#include <functional>
#include <sstream>

using namespace ostrel;
using namespace ostrel::test;

namespace {

using C = MenuCommand;

// Both outlines use one line format, which is what lets barOutline() and spokenBarOutline() be
// compared with ==. A change to the format in one walk has to be made in the other as well.
class MenuCommandsTest : public ShellFixture {
protected:
    // A test that needs other settings or another model sets them before this call, as the
    // transcript mode and the undo stack tests do.
    MenuCommands& launchReady()
    {
        makeApp().launch();
        processEvents();
        return app->menuCommands();
    }
    MenuCommands& menus() { return app->menuCommands(); }

    // "Title\tKeys" per item of a menu, submenus indented, dividers as "—".
    static std::string outline(const QMenu* menu, const std::string& indent = "")
    {
        std::string text;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) {
                text += indent + "—\n";
                continue;
            }
            text += indent + item->text().toStdString();
            // shortcut() is the first key only. A second one, such as F1 on Ostrel Help, never
            // shows in the outline and needs a check of its own.
            if (!item->shortcut().isEmpty())
                text += "\t" + item->shortcut().toString(QKeySequence::NativeText).toStdString();
            text += "\n";
            // Each level adds two spaces, so "PDF…" inside Export As comes out as "  PDF…" on the
            // line after its parent.
            if (item->menu() != nullptr)
                text += outline(item->menu(), indent + "  ");
        }
        return text;
    }
    // The same outline as a screen reader walks it: each item must answer for itself and
    // name its own menu as its parent; an item that does not is written as "(gone)".
    static std::string spokenOutline(QAccessibleInterface* menu, const std::string& indent = "")
    {
        std::string text;
        for (int index = 0; index < menu->childCount(); ++index) {
            QAccessibleInterface* item = menu->child(index);
            // A marker is written instead of failing on the spot, so the walk goes on and one
            // comparison shows every lost item in its place.
            if (item == nullptr || !item->isValid() || item->parent() != menu) {
                text += indent + "(gone)\n";
                continue;
            }
            if (item->role() == QAccessible::Separator) {
                text += indent + "—\n";
                continue;
            }
            // The action's raw text is preferred because outline() uses it too; the accessible
            // name serves only for an item that has no action behind it.
            auto* action = qobject_cast<QAction*>(item->object());
            text += indent + QString(action != nullptr ? action->text() : item->text(QAccessible::Name)).toStdString();
            if (action != nullptr && !action->shortcut().isEmpty())
                text += "\t" + action->shortcut().toString(QKeySequence::NativeText).toStdString();
            text += "\n";
            // A submenu is read as the item's first child. An item without children gives null
            // here, which ends the recursion.
            if (QAccessibleInterface* popup = item->childCount() > 0 ? item->child(0) : nullptr)
                text += spokenOutline(popup, indent + "  ");
        }
        return text;
    }
    // Every entry of the bar must have a menu, as outline() reads its actions without testing for
    // null.
    static std::string barOutline(QMenuBar* bar)
    {
        std::string all;
        for (QAction* top : bar->actions())
            all += "[" + top->text().toStdString() + "]\n" + outline(top->menu());
        return all;
    }
    static std::string spokenBarOutline(QMenuBar* bar)
    {
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(bar);
        std::string all;
        for (int index = 0; index < spoken->childCount(); ++index) {
            QAccessibleInterface* top = spoken->child(index);
            // An entry with no children counts as gone too, because its popup, the only way down
            // to its items, would be that first child.
            if (top == nullptr || !top->isValid() || top->parent() != spoken || top->childCount() == 0) {
                all += "(gone)\n";
                continue;
            }
            // The entry's object has to be a QAction. Its text keeps the mnemonic's ampersand,
            // giving "[&File]" just as barOutline() does.
            all += "[" + qobject_cast<QAction*>(top->object())->text().toStdString() + "]\n" +
                   spokenOutline(top->child(0));
        }
        return all;
    }
};

TEST_F(MenuCommandsTest, TheMenuBarHoldsEveryItemWithItsKeys)
{
    launchReady();
    QMenuBar* bar = app->mainWindow()->menuBar();
    std::string all;
    for (QAction* top : bar->actions()) {
        all += "[" + top->text().toStdString() + "]\n" + outline(top->menu());
    }
    // The match is exact, so adding, moving or renaming an item, or changing its key, means
    // changing this text. Title and key are separated by a tab, and the keys are in Qt's own
    // wording, with Meta where a drawn menu says Super.
    const std::string expected = "[&Ostrel]\nAbout Ostrel\nSupport\nCheck for Updates…\n—\nSettings…\tCtrl+,\n—\n"
                                 "Quit Ostrel\tCtrl+Q\n"
                                 "[&File]\nClose\tCtrl+W\nExport…\tCtrl+S\nExport As\n  JSON Lines (.jsonl)…\n  PDF…\n"
                                 "  CSV…\n  Excel (.xlsx)…\n  Word (.docx)…\nExport All Conversations…\tCtrl+Shift+E\n—\n"
                                 "Quick Copy…\tMeta+Alt+L\n"
                                 "[&Edit]\nUndo\tCtrl+Z\nRedo\tCtrl+Shift+Z\n—\nCut\tCtrl+X\nCopy\tCtrl+C\nPaste\tCtrl+V\n"
                                 "Select All\tCtrl+A\n—\nFind\n  Find…\tCtrl+F\n  Search Conversations\tCtrl+Alt+F\n  —\n"
                                 "  Find Next\tCtrl+G\n  Find Previous\tCtrl+Shift+G\n  Use Selection for Find\tCtrl+E\n"
                                 "[&View]\nReading View\tCtrl+1\nRaw Text\tCtrl+2\n—\nShow Inspector\tCtrl+Alt+I\n"
                                 "Show Timeline\nTrim to Fit\tCtrl+Alt+Shift+T\n—\nHide Sidebar\tMeta+Ctrl+S\n"
                                 "[&Conversation]\nCopy for ChatGPT\tCtrl+Shift+C\nWrite a Prompt…\tCtrl+Alt+P\n—\n"
                                 "Redact Selection\tCtrl+Backspace\nUnredact\tCtrl+Shift+Backspace\nRedact All Flagged\n"
                                 "Review Flagged Items\n—\nRefresh\tCtrl+R\n"
                                 "[&Window]\nOstrel\tCtrl+0\n—\n"
                                 "[&Help]\nSearch\nOstrel Help\tCtrl+?\nWhat’s New in Ostrel\nShow Introduction\n";
    EXPECT_EQ(all, expected) << all;
    // Index 0 is the Ctrl+? already seen in the outline, index 1 the extra key. value() gives an
    // empty sequence when there is no second key, so a missing one fails the comparison.
    EXPECT_EQ(menus().action(C::help)->shortcuts().value(1), QKeySequence(Qt::Key_F1));
}

// A screen reader hears an item's keys as the menus draw them, Super where Qt would say Meta:
// both as the item's shortcut and as the keys of its press, which the desktop's bridge reads.
TEST_F(MenuCommandsTest, EveryItemsKeysAreSpokenAsTheMenusDrawThem)
{
    launchReady();
    QMenuBar* bar = app->mainWindow()->menuBar();
    QMenu* file = nullptr;
    for (QAction* top : bar->actions())
        if (top->text() == QStringLiteral("&File"))
            file = top->menu();
    ASSERT_NE(file, nullptr);
    // The menu is really opened, since the item's state is checked below for not being invisible.
    file->popup(app->mainWindow()->mapToGlobal(QPoint(10, 10)));
    processEvents();
    QAccessibleInterface* spokenFile = QAccessible::queryAccessibleInterface(file);
    ASSERT_NE(spokenFile, nullptr);
    QAccessibleInterface* quickCopy = nullptr;
    // The item is matched by its action and not by its title, so a change of wording cannot make
    // the search pick another one.
    for (int index = 0; index < spokenFile->childCount(); ++index)
        if (QAccessibleInterface* item = spokenFile->child(index); item && item->object() == menus().action(C::quickCopy))
            quickCopy = item;
    ASSERT_NE(quickCopy, nullptr);
    EXPECT_EQ(quickCopy->text(QAccessible::Name).toStdString(), "Quick Copy\u2026");
    EXPECT_EQ(quickCopy->text(QAccessible::Accelerator).toStdString(), "Super+Alt+L");
    ASSERT_NE(quickCopy->actionInterface(), nullptr);
    // The bindings come as a list. Joining them means that a second, unwanted binding would show
    // up as extra text and fail.
    EXPECT_EQ(quickCopy->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()).join(u';').toStdString(),
              "Super+Alt+L");
    EXPECT_EQ(quickCopy->parent(), spokenFile);
    EXPECT_FALSE(quickCopy->state().invisible);
    file->hide();
    processEvents();

    // Every item of every menu: what is heard is what is drawn, and no item says Meta.
    int keyed = 0;
    // A std::function, because the walk calls itself for submenus. It returns void as ASSERT_NE
    // requires, and a failed assertion leaves only the current level of the walk.
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* menu) {
        for (int index = 0; index < menu->childCount(); ++index) {
            QAccessibleInterface* item = menu->child(index);
            ASSERT_NE(item, nullptr);
            auto* action = qobject_cast<QAction*>(item->object());
            if (action == nullptr || action->isSeparator())
                continue;
            const QString heard = item->text(QAccessible::Accelerator);
            EXPECT_FALSE(heard.contains(QStringLiteral("Meta"))) << heard.toStdString();
            if (!action->shortcut().isEmpty()) {
                ++keyed;
                // desktopItemText() takes a whole item text, title and keys with a tab between, so
                // a dummy title "x" goes in front on both sides. For Quick Copy, "x", a tab and
                // "Meta+Alt+L" must come back with "Super+Alt+L" after the tab.
                const QString drawn = DesktopKeyStyle::desktopItemText(
                    QStringLiteral("x\t") + action->shortcut().toString(QKeySequence::NativeText));
                EXPECT_EQ((QStringLiteral("x\t") + heard).toStdString(), drawn.toStdString()) << action->text().toStdString();
            }
            if (item->childCount() > 0)
                walk(item->child(0));
        }
    };
    walk(QAccessible::queryAccessibleInterface(bar));
    // If the walk found no items, none of the checks inside it would run and the test would pass
    // for nothing; this lower bound turns that into a failure.
    EXPECT_GT(keyed, 10) << "the walk reached too few items with keys";
}

// Where the desktop gives no application a global key, File ▸ Quick Copy… offers none: the
// key would reach Quick Copy only inside Ostrel, which is not what the item is for. It comes
// back when the key can be had again.
TEST_F(MenuCommandsTest, QuickCopyOffersNoKeyWhereItCannotBeHadFromAnyApp)
{
    launchReady();
    QAction* quickCopy = menus().action(C::quickCopy);
    // Asks for the interface again on each call, so that it reads the present state. "(none)"
    // keeps a missing interface apart from an item without keys, which answers with an empty
    // string.
    const auto heard = [quickCopy] {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(quickCopy);
        return item != nullptr ? item->text(QAccessible::Accelerator) : QStringLiteral("(none)");
    };
    ASSERT_EQ(quickCopy->shortcut(), QKeySequence(Qt::META | Qt::ALT | Qt::Key_L));
    // The order matters: false takes the key away, and true then shows that the same action gets
    // it back.
    for (const bool works : {false, true}) {
        SCOPED_TRACE(works ? "the key works" : "no global key");
        // Starting from the live inputs and changing one flag keeps the rest of the menu state as
        // the launch left it.
        MenuInputs in = menus().currentInputs();
        in.quickCopyKeyWorks = works;
        menus().apply(MenuState::of(in));
        EXPECT_EQ(quickCopy->shortcut().isEmpty(), !works);
        EXPECT_TRUE(quickCopy->isEnabled());
        EXPECT_EQ(heard().toStdString(), works ? "Super+Alt+L" : "");
        QMenu* holder = nullptr;
        // An action can be attached to windows as well as to menus, so each holder is cast and the
        // first real menu is kept.
        for (QObject* each : quickCopy->associatedObjects())
            if (holder == nullptr)
                holder = qobject_cast<QMenu*>(each);
        ASSERT_NE(holder, nullptr);
        const std::string file = outline(holder);
        // The character after the title decides: a line break means no key is drawn, while a key
        // would put a tab there.
        EXPECT_NE(file.find(works ? "Quick Copy…\tMeta+Alt+L\n" : "Quick Copy…\n"), std::string::npos) << file;
    }
}

TEST_F(MenuCommandsTest, F10OpensTheMenuBarAtItsFirstMenu)
{
    launchReady();
    MainWindow* window = app->mainWindow();
    QApplication::setActiveWindow(window);
    processEvents();
    QMenuBar* bar = window->menuBar();
    ASSERT_FALSE(bar->actions().isEmpty());
    // No menu may be active beforehand, or the check after the key press would prove nothing about
    // F10.
    EXPECT_EQ(bar->activeAction(), nullptr);
    QTest::keyClick(window, Qt::Key_F10);
    processEvents();
    EXPECT_EQ(bar->activeAction(), bar->actions().constFirst());
    QMenu* first = bar->actions().constFirst()->menu();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible()) << "the first menu is open for the arrow keys";
    // An open popup takes the keyboard, so it is closed before the fixture is torn down.
    first->close();
    processEvents();
}

TEST_F(MenuCommandsTest, EnabledStatesFollowTheModelAndNothingIsTouchedWhenUnchanged)
{
    launchReady();
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    ASSERT_FALSE(model->fullRecords().empty());
    EXPECT_TRUE(menus().action(C::exportFile)->isEnabled());
    EXPECT_TRUE(menus().action(C::refresh)->isEnabled());

    // The count is taken after the launch has written its states. Two refreshes without a change
    // must leave it as it is, which holds refresh() to writing differences only.
    const int writes = menus().actionWrites();
    menus().refresh();
    menus().refresh();
    EXPECT_EQ(menus().actionWrites(), writes);

    // A sheet disables the outputs at once, through the model's own signals.
    model->setShowingWhatsNew(true);
    // No events are run and refresh() is not called between the model's change and these checks,
    // so the items must be updated within the setter's own call.
    EXPECT_FALSE(menus().action(C::exportFile)->isEnabled());
    EXPECT_FALSE(menus().action(C::exportAll)->isEnabled());
    EXPECT_TRUE(menus().action(C::refresh)->isEnabled());
    QMenu* exportAs = nullptr;
    // Index 1 is the File menu. The loop keeps the last item that has a submenu, which works
    // because Export As is the only one there.
    for (QAction* item : app->mainWindow()->menuBar()->actions().value(1)->menu()->actions())
        if (item->menu() != nullptr)
            exportAs = item->menu();
    ASSERT_NE(exportAs, nullptr);
    EXPECT_FALSE(exportAs->menuAction()->isEnabled());
}

TEST_F(MenuCommandsTest, TheFocusedWindowsEntryPointsDriveFindAndAreTestedAgainWhenRun)
{
    launchReady();
    EXPECT_TRUE(menus().action(C::find)->isEnabled()) << "the page publishes its find command";
    int finds = 0;
    MainWindowActions actions;
    actions.find = [&finds] { ++finds; };
    // This set replaces the one the page published. Only find is filled in, so Find Next has
    // nothing to call and must go grey.
    app->mainWindow()->setActions(actions);
    EXPECT_TRUE(menus().action(C::find)->isEnabled());
    EXPECT_FALSE(menus().action(C::findNext)->isEnabled());
    menus().run(C::find);
    EXPECT_EQ(finds, 1);

    // With Help in front there is no focused main window.
    app->showHelp();
    processEvents();
    EXPECT_FALSE(menus().action(C::find)->isEnabled());
    // Running a disabled command must do nothing, so the count stays at 1 although the callback is
    // still set on the main window.
    menus().run(C::find);
    EXPECT_EQ(finds, 1);
    // The Help window carries the keys.
    EXPECT_TRUE(app->helpWindow()->actions().contains(menus().action(C::showMain)));
    EXPECT_TRUE(app->showSettings()->actions().contains(menus().action(C::close)));
}

// The screen of a new phase replaces the old one while a control on it has the keyboard,
// as after a click on "Check Again" once access turns up.
TEST_F(MenuCommandsTest, AScreenWithTheKeyboardCanGo)
{
    launchReady();
    MainWindow* window = app->mainWindow();
    window->activateWindow();
    processEvents();
    model->setPhase(ModelPhase::failed("gone"));
    processEvents();
    QAbstractButton* button = nullptr;
    for (QAbstractButton* each : window->findChildren<QAbstractButton*>())
        if (each->text() == QStringLiteral("Try Again"))
            button = each;
    ASSERT_NE(button, nullptr);
    button->setFocus();
    processEvents();
    ASSERT_EQ(QApplication::focusWidget(), button);
    // The focused button's screen is replaced here. The button may go with it, so the pointer is
    // not used past this point.
    model->setPhase(ModelPhase::of(ModelPhase::Kind::noDatabase));
    processEvents();
    // Shows that the menu has followed the model into the new phase and that the change of screen
    // ran to its end.
    EXPECT_FALSE(menus().action(C::refresh)->isEnabled());
}

TEST_F(MenuCommandsTest, TheViewItemsWriteTheirSettings)
{
    launchReady();
    // The page on screen follows each choice at once, not only the next window.
    const TranscriptDetail* page = app->mainWindow()->findChild<TranscriptDetail*>();
    ASSERT_NE(page, nullptr);
    menus().run(C::rawText);
    EXPECT_EQ(home.settings.string(MenuInputs::transcriptModeKey), "raw");
    EXPECT_EQ(page->mode(), TranscriptMode::raw);
    EXPECT_TRUE(menus().action(C::rawText)->isChecked());
    EXPECT_FALSE(menus().action(C::readingView)->isChecked());
    // Choosing the mode that is already on is not a toggle: the setting must still say raw.
    menus().run(C::rawText);
    EXPECT_EQ(home.settings.string(MenuInputs::transcriptModeKey), "raw");
    menus().run(C::readingView);
    EXPECT_EQ(home.settings.string(MenuInputs::transcriptModeKey), "reading");
    EXPECT_EQ(page->mode(), TranscriptMode::reading);

    // This command, unlike the two modes, is a toggle: the first run stores true and the second
    // false. The title names what the next press will do, so it reads "Hide" while the inspector
    // is shown.
    menus().run(C::inspector);
    EXPECT_EQ(home.settings.boolean(ViewSettings::inspectorKey), true);
    EXPECT_TRUE(page->showsInspector());
    EXPECT_EQ(menus().action(C::inspector)->text().toStdString(), "Hide Inspector");
    EXPECT_EQ(app->mainWindow()->minimumSize().width(), MainWindow::minimumWidthWithInspector);
    menus().run(C::inspector);
    EXPECT_EQ(home.settings.boolean(ViewSettings::inspectorKey), false);
    EXPECT_FALSE(page->showsInspector());

    // The sidebar is followed through its title alone: hiding it must offer Show, and the second
    // run must offer Hide again.
    menus().run(C::sidebar);
    EXPECT_EQ(menus().action(C::sidebar)->text().toStdString(), "Show Sidebar");
    menus().run(C::sidebar);
    EXPECT_EQ(menus().action(C::sidebar)->text().toStdString(), "Hide Sidebar");
}

TEST_F(MenuCommandsTest, TrimToFitIsOfferedOnlyForATranscriptOverTheLimit)
{
    launchReady();
    ASSERT_TRUE(model->meter());
    ASSERT_TRUE(model->timeline());
    // The generated conversation fits in one message: nothing to trim.
    ASSERT_TRUE(model->meter()->fitsPaste());
    menus().refresh();
    EXPECT_FALSE(menus().action(C::trimToFit)->isEnabled());

    // A plan of a couple of hundred tokens: the same transcript is over it, and the estimate
    // offers a shorter range. Not even the last day's payload fits so small a plan, so the
    // press sets the estimate's range rather than nothing.
    model->setPlan(PlanTier{"Tiny", 200});
    processEvents();
    ASSERT_FALSE(model->meter()->fitsPaste());
    menus().refresh();
    EXPECT_TRUE(menus().action(C::trimToFit)->isEnabled());
    menus().run(C::trimToFit);
    // The trimmed range is measured off the main thread before it is set.
    home.settle();
    // The trimmed range is held as the custom preset, so this also tells a press that set a range
    // from one that did nothing.
    EXPECT_EQ(model->preset(), DatePreset::custom);
}

// The inspector widens a window too narrow for it, and closing it gives the window back the
// width it had; a window the user has sized since keeps the size they gave it.
TEST_F(MenuCommandsTest, TheInspectorWidensANarrowWindowAndGivesItsWidthBack)
{
    launchReady();
    MainWindow* window = app->mainWindow();
    // Starts at the smallest size allowed without the inspector, so that showing it has to widen
    // the window.
    window->resize(MainWindow::minimumWidth, MainWindow::minimumHeight);
    processEvents();
    ASSERT_EQ(window->width(), MainWindow::minimumWidth);
    menus().run(C::inspector);
    processEvents();
    EXPECT_EQ(window->width(), MainWindow::minimumWidthWithInspector);
    menus().run(C::inspector);
    processEvents();
    EXPECT_EQ(window->width(), MainWindow::minimumWidth) << "the window stays as wide as the inspector made it";
    EXPECT_EQ(window->height(), MainWindow::minimumHeight);

    menus().run(C::inspector);
    processEvents();
    // The width must be no less than the minimum with the inspector. Qt would otherwise clamp the
    // resize, and the window would never have the 1200 checked below.
    window->resize(1200, MainWindow::minimumHeight);
    processEvents();
    menus().run(C::inspector);
    processEvents();
    EXPECT_EQ(window->width(), 1200) << "the user's own size is kept";
}

TEST_F(MenuCommandsTest, ReviewInTheWarningShowsTheInspectorTheViewMenuNames)
{
    launchReady();
    TranscriptDetail* page = app->mainWindow()->findChild<TranscriptDetail*>();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->showsInspector());
    auto* warning = warnOfAFlaggedItem();
    ASSERT_NE(warning, nullptr);
    // Return on the button itself takes the path of a keyboard user and not a direct call to the
    // page.
    QTest::keyClick(warning->reviewButton(), Qt::Key_Return);
    processEvents();
    // Review gives up the waiting export; it does not let the export go ahead with the inspector
    // beside it.
    EXPECT_FALSE(model->pendingExport());
    EXPECT_EQ(home.settings.boolean(ViewSettings::inspectorKey), true);
    EXPECT_TRUE(page->showsInspector()) << "Review shows the inspector on screen";
    EXPECT_EQ(app->mainWindow()->minimumSize().width(), MainWindow::minimumWidthWithInspector);
    // The setting was written from the warning and not by the menu's own command, so the item has
    // to pick it up from there.
    menus().refresh();
    EXPECT_EQ(menus().action(C::inspector)->text().toStdString(), "Hide Inspector");
    // The next toggle hides what is on screen.
    menus().run(C::inspector);
    EXPECT_FALSE(page->showsInspector());
    menus().refresh();
    EXPECT_EQ(menus().action(C::inspector)->text().toStdString(), "Show Inspector");
}

// The Edit menu holds Ctrl+A and Ctrl+C for the whole window, so the keys pressed in the
// transcript reach it only through the menu's call on the focus widget.
TEST_F(MenuCommandsTest, EditKeysPressedInTheTranscriptSelectAndCopyItsText)
{
    // Written before the launch, so that the page comes up in raw mode from the start.
    home.settings.setString(MenuInputs::transcriptModeKey, "raw");
    launchReady();
    MainWindow* window = app->mainWindow();
    window->activateWindow();
    model->select(model->conversations().front().id);
    // The chosen conversation has to be loaded before the view's text is read and its length
    // compared.
    home.settle();
    processEvents();
    const TranscriptDetail* page = window->findChild<TranscriptDetail*>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->transcriptView(), nullptr);
    TranscriptTextView* view = page->transcriptView()->surface();
    ASSERT_NE(view->text(), nullptr);
    view->setFocus();
    processEvents();
    ASSERT_EQ(QApplication::focusWidget(), view);
    // A known text goes on the clipboard first, so that a key press that copies nothing cannot
    // pass on what was there before.
    QGuiApplication::clipboard()->setText(QStringLiteral("before the copy"));

    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    // Select All must cover the whole styled text, so the selection's length is compared with that
    // text and not with a fixed number.
    EXPECT_EQ(view->selection().length, view->text()->styled().length());
    view->setSelection({0, 40});
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The view's own answer is the reference, which holds the menu's copy to the same text the
    // view gives for this selection of 40.
    const std::optional<QString> copied = view->copiedText();
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), copied->toStdString());
}

TEST_F(MenuCommandsTest, ExportWithTheMainWindowClosedSavesTheConversationThatWasOpen)
{
    launchReady();
    const std::optional<std::string> open = model->selectedID();
    ASSERT_TRUE(open);
    ASSERT_FALSE(model->renderedTranscript().empty());
    // Kept as a copy before the window closes, since the file has to match what was open then and
    // not whatever is rendered later.
    const std::string transcript = model->renderedTranscript();
    app->mainWindow()->close();
    processEvents();
    ASSERT_EQ(app->mainWindow(), nullptr);

    const TempDir out;
    // The chooser answers with this folder and records each request; the saved file's name is
    // taken from that record further down.
    home.chooser.folder = out.path();
    menus().run(C::exportFile);
    processEvents();
    ASSERT_NE(app->mainWindow(), nullptr) << "the main window comes back first";
    // Exactly one request: the command must neither lose the export while the window is coming
    // back nor ask twice.
    ASSERT_EQ(home.chooser.requests.size(), 1u);
    const std::filesystem::path saved = out.path() / home.chooser.requests.front().name;
    std::ifstream file(saved);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str(), transcript);
}

TEST_F(MenuCommandsTest, RedactSelectionIsOneUndoStepTheEditMenuNames)
{
    launchReady();
    const auto result = model->renderedResult();
    ASSERT_TRUE(result && !result->spans().empty());
    const auto body = result->spans().front().outputBody;
    ASSERT_GE(body.length, 3);
    // Three units from the start of the first message's body, so the selection lies in message
    // text. The assertion on the length above makes sure that there are that many.
    model->updateSelection({body.location, 3}, model->coloredTranscript());
    ASSERT_TRUE(model->redactButtonTitle());
    EXPECT_TRUE(menus().action(C::redactSelection)->isEnabled());
    EXPECT_FALSE(menus().action(C::unredact)->isEnabled());

    menus().run(C::redactSelection);
    EXPECT_FALSE(model->redactions().isEmpty());
    EXPECT_FALSE(menus().action(C::redactSelection)->isEnabled()) << "the selection is used up";
    app->undoMenu().refresh();
    EXPECT_EQ(menus().undoAction()->text().toStdString(), "Undo Redact");
    // A single trigger has to leave no redactions at all, which is what makes the whole redaction
    // one step.
    menus().undoAction()->trigger();
    EXPECT_TRUE(model->redactions().isEmpty());
    EXPECT_EQ(menus().redoAction()->text().toStdString(), "Redo Redact");
}

TEST_F(MenuCommandsTest, UndoNamesTheNewPromptFromTheFieldItFocused)
{
    // The Settings window's own stack, as the entry gives it.
    QUndoStack settingsUndo;
    home.settingsUndoStack = &settingsUndo;
    // The model is made again once the stack is set, so that it is built with it, and before the
    // launch, so that the app starts on this model.
    model = home.makeModel();
    launchReady();
    // Set before the window is shown, so that Settings opens on the prompts tab and its view can
    // be found.
    home.settings.setString("prefs.selectedTab", "prompts");
    SettingsWindow* settings = app->showSettings();
    processEvents();
    ASSERT_EQ(QApplication::activeWindow(), settings);
    auto* tab = settings->findChild<PromptsSettingsView*>();
    ASSERT_NE(tab, nullptr);
    const size_t before = model->promptBank().prompts().size();

    tab->addButton()->click();
    processEvents();
    ASSERT_NE(tab->editor(), nullptr);
    ASSERT_TRUE(tab->editor()->textField()->hasFocus());
    // The keyboard is in the new prompt's field, yet the item must name the step that added the
    // prompt and not an edit in the field.
    app->undoMenu().refresh();
    EXPECT_EQ(menus().undoAction()->text().toStdString(), "Undo New Prompt");
    EXPECT_TRUE(menus().undoAction()->isEnabled());
    menus().undoAction()->trigger();
    processEvents();
    EXPECT_EQ(model->promptBank().prompts().size(), before);
    app->undoMenu().refresh();
    EXPECT_EQ(menus().redoAction()->text().toStdString(), "Redo New Prompt");

    // The keys do what the items say, from the field of the new prompt too.
    tab->addButton()->click();
    processEvents();
    ASSERT_NE(tab->editor(), nullptr);
    ASSERT_TRUE(tab->editor()->textField()->hasFocus());
    ASSERT_EQ(model->promptBank().prompts().size(), before + 1);
    // The key is sent to the field that has the focus, so the test holds whether the field or the
    // menu is the first to see Ctrl+Z.
    QTest::keyClick(tab->editor()->textField(), Qt::Key_Z, Qt::ControlModifier);
    processEvents();
    EXPECT_EQ(model->promptBank().prompts().size(), before) << "Ctrl+Z undid the new prompt";
}

TEST_F(MenuCommandsTest, WindowMenuListsMainAndSettingsButNeverHelp)
{
    launchReady();
    app->showHelp();
    app->showSettings();
    processEvents();
    // Index 5 is the Window menu, after Ostrel, File, Edit, View and Conversation.
    QMenu* window = app->mainWindow()->menuBar()->actions().value(5)->menu();
    ASSERT_NE(window, nullptr);
    // Emitted by hand, which fills the list without opening the menu. Until then the menu holds
    // only Ostrel and the divider.
    emit window->aboutToShow();
    QStringList titles;
    for (QAction* item : window->actions())
        titles << (item->isSeparator() ? QStringLiteral("—") : item->text());
    // The main window is listed by its title, which names the open conversation.
    EXPECT_EQ(titles.join(u'|').toStdString(),
              "Ostrel|—|" + app->mainWindow()->windowTitle().toStdString() + "|Ostrel Settings");
    emit window->aboutToShow();
    // Ostrel, the divider and two windows make four; a list that was added to instead of rebuilt
    // would come to six.
    EXPECT_EQ(window->actions().size(), 4) << "the list is made afresh each time";
}

TEST_F(MenuCommandsTest, AMainWindowThatComesBackListsEveryMenuItemForAScreenReader)
{
    // Closed with Settings open, then brought back by Ctrl+0 there or by a second start
    // (which shows the main window the same way the tray's "Open Ostrel" does).
    const struct {
        const char* how;
        std::function<void(OstrelApp&)> bringBack;
    } cases[] = {
        {"the Window menu's Ostrel", [](OstrelApp& shell) { shell.menuCommands().run(C::showMain); }},
        {"a second start", [](OstrelApp& shell) { shell.showMain(); }},
    };
    launchReady();
    // Taken from the first window before any close, as the pattern for each window that comes
    // back. The spoken outline must match it here already, or the later comparisons would say
    // nothing about coming back.
    const std::string whole = barOutline(app->mainWindow()->menuBar());
    ASSERT_EQ(spokenBarOutline(app->mainWindow()->menuBar()), whole);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Settings is shown and made active first, so the app still has a window while the main
        // one is closed.
        QApplication::setActiveWindow(app->showSettings());
        QPointer<MainWindow> old = app->mainWindow();
        old->close();
        processEvents();
        // The old window must be destroyed and not just hidden, or the round would test the same
        // menu bar again.
        ASSERT_TRUE(old.isNull());
        c.bringBack(*app);
        processEvents();
        ASSERT_NE(app->mainWindow(), nullptr);
        QMenuBar* bar = app->mainWindow()->menuBar();
        EXPECT_EQ(barOutline(bar), whole) << "the menus look whole";
        EXPECT_EQ(spokenBarOutline(bar), whole) << "and a screen reader finds every item in them";
    }
}

TEST_F(MenuCommandsTest, TheInspectorsKeyPutsTheKeyboardInTheInspector)
{
    launchReady();
    MainWindow* window = app->mainWindow();
    QApplication::setActiveWindow(window);
    processEvents();
    auto* page = window->findChild<TranscriptDetail*>();
    ASSERT_NE(page, nullptr);
    // The transcript view may turn up some time after the launch, so the test waits for it instead
    // of running events once.
    ASSERT_TRUE(test::processEventsUntil([&] { return page->transcriptView() != nullptr; }));
    const struct {
        const char* from;
        // A function and not a pointer, so the widget is looked up when its round begins and not
        // before the inspector has been shown and hidden.
        std::function<QWidget*()> place;
    } cases[] = {
        {"the transcript", [&] { return static_cast<QWidget*>(page->transcriptView()->surface()); }},
        {"the sidebar's search field", [&] { return static_cast<QWidget*>(window->findChild<Sidebar*>()->searchField()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        QWidget* from = c.place();
        from->setFocus(Qt::TabFocusReason);
        processEvents();
        ASSERT_EQ(QApplication::focusWidget(), from);
        // Sent to the widget that has the focus, so the key has to get past the transcript or the
        // search field to reach the menu's command.
        QTest::keyClick(from, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
        processEvents();
        ASSERT_TRUE(page->showsInspector());
        auto* inspector = window->findChild<PageInspector*>();
        ASSERT_NE(inspector, nullptr);
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused != nullptr && inspector->isAncestorOf(focused))
            << "the keyboard is on " << (focused ? focused->metaObject()->className() : "nothing");
        // The second press starts from wherever the keyboard went, so the key must work inside the
        // inspector too. The window is used when nothing has the focus, which lets the round go on
        // after the check above has failed.
        QTest::keyClick(focused != nullptr ? focused : window, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
        processEvents();
        // The inspector has to be hidden again here, or the next round's first press would close
        // it instead of opening it.
        ASSERT_FALSE(page->showsInspector());
    }
}

}  // namespace
