#include "app/tour/HelpTopicList.h"

#include "app/tour/HelpCenter.h"
#include "app/tour/HelpView.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

// Typing a search filters the topics while the screen reader's focus stays in the field; in
// the list itself the arrow keys move the reader from row to row.
TEST(HelpTopicListTest, TypingASearchKeepsTheReaderInTheFieldAndArrowsMoveItAlongTheRows)
{
    HelpCenter center;
    HelpView view(center, {});
    auto* list = qobject_cast<HelpTopicList*>(view.list());
    ASSERT_NE(list, nullptr);
    // Every focus notice of the list, by the row it names.
    std::vector<int> focused;
    list->setNotify([&focused](QAccessibleEvent& event) {
        if (event.type() == QAccessible::Focus)
            focused.push_back(event.child());
    });
    view.resize(780, 560);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view, 60000));
    view.searchField()->setFocus();
    ASSERT_TRUE(view.searchField()->hasFocus());

    focused.clear();
    QTest::keyClicks(view.searchField(), QStringLiteral("export"));
    ASSERT_EQ(view.searchField()->text(), QStringLiteral("export"));
    ASSERT_GT(list->count(), 1);
    ASSERT_LT(list->count(), 9) << "the search filters the topics";
    EXPECT_EQ(list->currentRow(), 0) << "the first result is chosen as the user types";
    EXPECT_TRUE(focused.empty()) << focused.size() << " focus notices from the list while the user types";
    EXPECT_TRUE(view.searchField()->hasFocus());

    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    focused.clear();
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 1);
    EXPECT_EQ(focused, std::vector<int>{1});
}

}  // namespace
}  // namespace ostrel
