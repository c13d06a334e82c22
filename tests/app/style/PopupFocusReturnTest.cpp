#include "app/style/PopupFocusReturn.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace ostrel;

namespace {

// An active window with a button that opens a menu and a field beside it, and the notices
// the watcher gave for them.
struct MenuWindow {
    QWidget window;
    QToolButton* button = new QToolButton(&window);
    QLineEdit* field = new QLineEdit(&window);
    QMenu* menu = new QMenu(button);
    std::vector<std::pair<QAccessible::Event, QObject*>> told;
    PopupFocusReturn watcher{[this](QAccessibleEvent& event) { told.emplace_back(event.type(), event.object()); }};

    MenuWindow()
    {
        button->setText(QStringLiteral("Plan"));
        menu->addAction(QStringLiteral("Free"));
        menu->addAction(QStringLiteral("Plus"));
        auto* column = new QVBoxLayout(&window);
        column->addWidget(button);
        column->addWidget(field);
        QObject::connect(button, &QToolButton::clicked, menu,
                         [this] { menu->popup(button->mapToGlobal(button->rect().bottomLeft())); });
        qApp->installEventFilter(&watcher);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    int focusNoticesOf(QObject* object) const
    {
        int count = 0;
        for (const auto& [type, source] : told)
            count += type == QAccessible::Focus && source == object ? 1 : 0;
        return count;
    }
};

}  // namespace

// The keyboard comes back to the button when its menu closes, whichever way it closes, and
// readers are told so; a move of the keyboard that has nothing to do with a popup is left to
// Qt's own notices.
TEST(PopupFocusReturn, TheButtonIsToldAsTheFocusWhenItsMenuCloses)
{
    struct Case {
        const char* way;
        Qt::Key key;
    };
    const Case cases[] = {{"Escape", Qt::Key_Escape}, {"an item picked with Return", Qt::Key_Return}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.way);
        MenuWindow shown;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window, 60000));
        shown.button->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.button->hasFocus(); }, 60000));
        shown.told.clear();

        QTest::keyClick(shown.button, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.menu->isVisible(); }, 60000));
        EXPECT_EQ(shown.focusNoticesOf(shown.button), 0) << "nothing while the menu opens";
        QTest::keyClick(shown.menu, Qt::Key_Down);
        QTest::keyClick(shown.menu, each.key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.menu->isVisible(); }, 60000));
        EXPECT_TRUE(shown.button->hasFocus());
        EXPECT_EQ(shown.focusNoticesOf(shown.button), 1);

        shown.told.clear();
        shown.field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.field->hasFocus(); }, 60000));
        EXPECT_TRUE(shown.told.empty()) << "Tab's move is told by Qt itself";
    }
}
