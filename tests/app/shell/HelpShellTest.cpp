#include "app/shell/HelpWindow.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/MenuHelpKeys.h"
#include "ShellFixture.h"

#include "app/tour/HelpCenter.h"
#include "app/tour/HelpLibrary.h"
#include "app/tour/HelpMenuSearch.h"
#include "app/tour/HelpView.h"
#include "app/tour/OstrelTips.h"
#include "app/tour/WhatsNew.h"

#include "ostrelkit/fit/TargetCatalog.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace ostrel::test {
namespace {

class HelpShellTest : public ShellFixture {
protected:
    HelpShellTest() : ShellFixture(false) {}

    // The Help menu of `window` once the menus are attached to it; null when it has none.
    QMenu* attachedHelpMenu(QMainWindow& window)
    {
        app->menuCommands().attach(&window);
        for (QAction* menu : window.menuBar()->actions())
            if (menu->text() == QStringLiteral("&Help"))
                return menu->menu();
        return nullptr;
    }
};

// Every text the help, the tips and What's New show names the keys the menus bind: no Mac
// key mark is left.
TEST_F(HelpShellTest, EveryKeyCombinationResolvesToTheMenusKeys)
{
    makeApp();
    const HelpKeys::Resolver resolver = MenuHelpKeys::resolver(app->menuCommands());
    QStringList texts;
    for (const HelpArticle& article : HelpLibrary::build(TargetCatalog::shared(), resolver))
        texts << article.title << article.paragraphs;
    for (const char* tip : {OstrelTips::quickCopyTip, OstrelTips::undoRedactTip, OstrelTips::customRangeTip}) {
        const OstrelTips::Content content = OstrelTips::content(QLatin1String(tip));
        texts << content.title << content.message;
    }
    for (bool works : {true, false})
        for (const WhatsNewItem& item : WhatsNew::items(works, true))
            texts << item.title << item.detail;
    for (const QString& text : texts)
        for (QChar mark : {QChar(0x2318), QChar(0x2325), QChar(0x2303), QChar(0x21E7)})
            EXPECT_FALSE(text.contains(mark)) << text.toStdString();

    const QString joined = texts.join(QLatin1Char('\n'));
    for (const char* keys : {"Ctrl+Alt+Shift+T", "Super+Alt+L", "Ctrl+Shift+C", "Ctrl+Alt+I", "Ctrl+Backspace",
                             "Ctrl+Shift+Backspace", "Ctrl+,", "Ctrl+Alt+P", "Ctrl+S", "Ctrl+Shift+E"})
        EXPECT_TRUE(joined.contains(QString::fromLatin1(keys))) << keys;
    EXPECT_TRUE(joined.contains(QStringLiteral("Changed your mind? Ctrl+Z\u00A0undoes\u00A0it."))) << joined.toStdString();
}

// The Quick Copy article sends the user to the tray icon only where the desktop shows a tray,
// as What's New and Settings decide in the same session; without one it names the command a
// key of the desktop's own can run.
TEST_F(HelpShellTest, TheQuickCopyArticleNamesATrayOnlyWhereThereIsOne)
{
    for (const bool tray : {false, true, false}) {
        SCOPED_TRACE(tray ? "a tray" : "no tray");
        app.reset();
        makeApp(tray);
        const std::optional<HelpArticle> article = HelpLibrary::article(HelpTopic::quickCopy);
        ASSERT_TRUE(article.has_value());
        const QString text = article->paragraphs.join(QLatin1Char('\n'));
        EXPECT_EQ(text.contains(QStringLiteral("tray"), Qt::CaseInsensitive), tray) << text.toStdString();
        if (tray) {
            EXPECT_TRUE(text.contains(QStringLiteral("click the Ostrel icon in the tray and choose **Quick Copy\u2026**")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Use the tray icon instead."))) << text.toStdString();
        } else {
            EXPECT_TRUE(text.contains(QStringLiteral("a key you bind to **ostrel quick-copy**"))) << text.toStdString();
        }
        // Both ways the command that stands in for the key is named.
        EXPECT_TRUE(text.contains(QStringLiteral(
            "add a custom shortcut with the command **ostrel quick-copy** in the desktop\u2019s keyboard settings")))
            << text.toStdString();
        // What's New in the same session agrees.
        for (const WhatsNewItem& item : WhatsNew::items(false, tray))
            EXPECT_EQ(item.detail.contains(QStringLiteral("tray"), Qt::CaseInsensitive), tray && item.title == QStringLiteral("Quick Copy"))
                << item.detail.toStdString();
    }
}

TEST_F(HelpShellTest, HelpMenuOpensOnTheFirstArticleAndItsSearchListsUpToFive)
{
    makeApp();
    HelpCenter::shared().setSelection(std::nullopt);
    HelpCenter::shared().setQuery({});
    app->menuCommands().run(MenuCommand::help);
    ASSERT_NE(app->helpWindow(), nullptr);
    EXPECT_EQ(HelpCenter::shared().selection(), HelpTopic::fullDiskAccess);
    EXPECT_EQ(app->helpWindow()->view()->shownTopic(), HelpTopic::fullDiskAccess);

    QMainWindow window;
    QMenu* help = attachedHelpMenu(window);
    ASSERT_NE(help, nullptr);
    auto* search = qobject_cast<HelpMenuSearch*>(help->actions().value(0));
    ASSERT_NE(search, nullptr);
    help->show();
    ASSERT_NE(search->field(), nullptr);
    search->field()->setText(QStringLiteral("e"));
    EXPECT_EQ(search->resultActions().size(), HelpMenuSearch::resultLimit);
    ASSERT_NE(search->showAllAction(), nullptr);
    EXPECT_EQ(search->showAllAction()->text(), QStringLiteral("Show All Help Topics"));
    search->field()->setText(QStringLiteral("quick copy"));
    ASSERT_EQ(search->resultActions().size(), 1);
    search->resultActions().front()->trigger();
    EXPECT_EQ(HelpCenter::shared().selection(), HelpTopic::quickCopy);
    EXPECT_EQ(HelpCenter::shared().query(), QString());
    help->hide();
}

// Typing in the open Help menu hands its search field the keyboard, which keeps it while the
// typed search lists its topics under it: a screen reader stays in the field.
TEST_F(HelpShellTest, TheHelpMenusSearchFieldKeepsTheKeyboardWhileTheTopicsChange)
{
    makeApp();
    QMainWindow window;
    QMenu* help = attachedHelpMenu(window);
    ASSERT_NE(help, nullptr);
    auto* search = qobject_cast<HelpMenuSearch*>(help->actions().value(0));
    ASSERT_NE(search, nullptr);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    help->popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_NE(search->field(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help, 60000));

    // Keys reach the open menu, as the X server delivers them to the popup.
    QTest::keyClick(help, Qt::Key_E);
    EXPECT_EQ(QApplication::focusWidget(), search->field()) << "the first key hands the field the keyboard";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xport"));
    EXPECT_EQ(search->field()->text(), QStringLiteral("export"));
    EXPECT_FALSE(search->resultActions().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), search->field());
    EXPECT_EQ(help->activeAction(), search);
    help->hide();
}

// Escape closes Help from wherever the keyboard is in it, the search field included.
TEST_F(HelpShellTest, EscapeClosesHelpFromItsSearchField)
{
    makeApp();
    QPointer<HelpWindow> window = new HelpWindow;
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 60000));
    QLineEdit* field = window->view()->searchField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("copy"));
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    delete window.data();
}

}  // namespace
}  // namespace ostrel::test
