#include "app/shell/WindowAccessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ostrel {
namespace {

// Every activation screen readers are told of, by the window it names.
std::vector<QObject*>* told = nullptr;

void heard(QAccessibleEvent* event)
{
    if (told == nullptr || event->type() != QAccessible::StateChanged)
        return;
    if (static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active)
        told->push_back(event->object());
}

class WindowAccessibilityTest : public ::testing::Test {
protected:
    WindowAccessibilityTest()
    {
        installWindowAccessibility();
        told = &activations;
        previous = QAccessible::installUpdateHandler(heard);
        QAccessible::setActive(true);
    }
    ~WindowAccessibilityTest() override
    {
        QAccessible::installUpdateHandler(previous);
        QAccessible::setActive(false);
        told = nullptr;
    }

    static void activate(QWidget& window)
    {
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
        QApplication::processEvents();
    }

    std::vector<QObject*> activations;
    QAccessible::UpdateHandler previous = nullptr;
};

// A popup over the active window takes its platform window's keyboard and gives it back: the
// window stays the active one, and screen readers are told nothing of it (Orca would leave the
// popup, or a dialog in the window, for the window's title). A real change of the active
// window is told, for both windows.
TEST_F(WindowAccessibilityTest, OnlyARealChangeOfTheActiveWindowIsTold)
{
    QWidget main;
    main.resize(400, 300);
    main.show();
    activate(main);
    ASSERT_EQ(QApplication::activeWindow(), &main);

    activations.clear();
    QFrame popup(&main, Qt::Popup);
    popup.resize(100, 80);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup, 60000));
    QApplication::processEvents();
    popup.close();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &main);
    EXPECT_TRUE(activations.empty()) << activations.size() << " activations told around a popup";

    QWidget other;
    other.resize(300, 200);
    other.show();
    activations.clear();
    activate(other);
    ASSERT_EQ(QApplication::activeWindow(), &other);
    EXPECT_NE(std::find(activations.begin(), activations.end(), &other), activations.end()) << "the new window is told";
    EXPECT_NE(std::find(activations.begin(), activations.end(), &main), activations.end()) << "the old one too";
}

}  // namespace
}  // namespace ostrel
