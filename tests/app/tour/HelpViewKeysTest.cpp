#include "app/tour/HelpArticleView.h"
#include "app/tour/HelpCenter.h"
#include "app/tour/HelpTopicList.h"
#include "app/tour/HelpView.h"

#include "app/style/AnnouncementLabel.h"
#include "app/support/EventsUntil.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

// The Help window's content on screen with the keyboard in its search field, and every focus
// notice its list sends, by the row it names.
class HelpViewKeysTest : public ::testing::Test {
protected:
    HelpViewKeysTest()
    {
        list = qobject_cast<HelpTopicList*>(view.list());
        list->setNotify([this](QAccessibleEvent& event) {
            if (event.type() == QAccessible::Focus)
                focused.push_back(event.child());
        });
        view.resize(780, 560);
        view.show();
        QApplication::setActiveWindow(&view);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view, 60000));
        view.searchField()->setFocus();
    }

    // The article on show (pages of topics shown before may linger until they are deleted).
    HelpArticleView* article() const
    {
        for (HelpArticleView* page : view.findChildren<HelpArticleView*>())
            if (page->isVisible())
                return page;
        return nullptr;
    }

    HelpCenter center;
    HelpView view{center, {}};
    HelpTopicList* list = nullptr;
    std::vector<int> focused;
};

// The count of topics found is spoken once the typing stops, the reader staying in the field.
TEST_F(HelpViewKeysTest, TypingASearchSpeaksHowManyTopicsItFound)
{
    auto* announcer = view.findChild<AnnouncementLabel*>();
    ASSERT_NE(announcer, nullptr);
    struct Case {
        const char* typed;
        QString spoken;
    } cases[] = {
        {"quick copy", QStringLiteral("1 topic found")},
        {"zqxj", QStringLiteral("No Results for \u201Czqxj\u201D")},
    };
    for (const Case& c : cases) {
        view.searchField()->clear();
        QTest::keyClicks(view.searchField(), QString::fromUtf8(c.typed));
        ASSERT_TRUE(test::processEventsUntil([&] { return !announcer->isWaiting() && announcer->isVisible(); }))
            << c.typed;
        EXPECT_EQ(announcer->text(), c.spoken) << c.typed;
        EXPECT_TRUE(view.searchField()->hasFocus()) << c.typed;
    }
    view.searchField()->clear();
    QTest::keyClicks(view.searchField(), QStringLiteral("copy"));
    ASSERT_TRUE(test::processEventsUntil([&] { return !announcer->isWaiting(); }));
    EXPECT_EQ(announcer->text(), QStringLiteral("%1 topics found").arg(list->count()));
    EXPECT_GT(list->count(), 1);
}

// Down from the field, or Tab, lands on the first topic and says it, after the list: the next
// Down is the second topic, none is skipped.
TEST_F(HelpViewKeysTest, TheKeyboardEntersTheTopicsOnTheFirstAndSaysIt)
{
    QTest::keyClicks(view.searchField(), QStringLiteral("copy"));
    ASSERT_GT(list->count(), 2);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Tab}) {
        view.searchField()->setFocus();
        focused.clear();
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_TRUE(list->hasFocus()) << "key " << key;
        EXPECT_EQ(list->currentRow(), 0) << "key " << key;
        // Qt tells readers of the list itself once the list has taken the keyboard; the row
        // comes after it, or a reader takes the list's notice for the newer and drops the row's.
        EXPECT_TRUE(focused.empty()) << "key " << key << ": the row is told before the list";
        ASSERT_TRUE(test::processEventsUntil([&] { return !focused.empty(); })) << "key " << key;
        EXPECT_EQ(focused, std::vector<int>{0}) << "key " << key;
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentRow(), 1) << "key " << key;
        list->setCurrentRow(0);
    }
}

// Return on a topic takes the keyboard to its article, which reads out as a whole; Tab from
// the list reaches it too.
TEST_F(HelpViewKeysTest, ReturnOnATopicOpensItsArticleWithTheKeyboard)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        list->setFocus();
        list->setCurrentRow(2);
        ASSERT_NE(article(), nullptr);
        const QString title = article()->article().title;
        QTest::keyClick(list, key);
        ASSERT_TRUE(test::processEventsUntil([&] { return article() != nullptr && article()->hasFocus(); }))
            << "key " << key << ": " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(article());
        EXPECT_EQ(page->role(), QAccessible::Grouping) << "key " << key;
        EXPECT_EQ(page->text(QAccessible::Name), title) << "key " << key;
        EXPECT_TRUE(page->state().focusable) << "key " << key;
    }
}

}  // namespace
}  // namespace ostrel
