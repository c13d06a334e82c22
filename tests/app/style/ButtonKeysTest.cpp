/*
 * Checks that Return and Enter press a focused button instead of setting off the page's default
 * action, and that elsewhere they remain the page's. Page counts both outcomes: clicks by button
 * text, and activations of its window-wide shortcuts. Key presses are sent to the focused widget
 * of an active window, so the constructor waits for activation before a test begins.
 */
#include "app/style/ButtonKeys.h"

#include "app/style/Color.h"
#include "app/style/CopperLinkButton.h"
#include "app/style/HeroButton.h"
#include "app/style/SecondaryGlassButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

namespace ostrel {
namespace {

// A page with a default action on Return (as setup pages, tour cards and dialogs have) and
// the kit's buttons beside a text field.
struct Page {
    QWidget window;
    QLineEdit* field = new QLineEdit;
    QAbstractButton* back = new SecondaryGlassButton(QStringLiteral("Back"));
    QAbstractButton* link = new CopperLinkButton(QStringLiteral("Learn more"));
    QAbstractButton* next = new HeroButton(QStringLiteral("Next"), Color::brandAccent());
    std::map<QString, int> clicks;
    int defaults = 0;

    Page()
    {
        auto* row = new QHBoxLayout(&window);
        // The widgets are made without a parent; the layout puts them under the window, which then
        // owns them.
        for (QWidget* each : std::initializer_list<QWidget*>{field, back, link, next})
            row->addWidget(each);
        for (QAbstractButton* button : {back, link, next})
            QObject::connect(button, &QAbstractButton::clicked, &window, [this, button] { ++clicks[button->text()]; });
        // Qt has separate codes for the main Return key and the keypad's Enter, so each needs its
        // own shortcut.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            auto* shortcut = new QShortcut(QKeySequence(key), &window);
            QObject::connect(shortcut, &QShortcut::activated, &window, [this] { ++defaults; });
        }
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    }
};

TEST(ButtonKeys, ReturnOnAFocusedButtonPressesItAndNotThePagesDefault)
{
    Page page;
    for (QAbstractButton* button : {page.back, page.link, page.next}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            page.clicks.clear();
            page.defaults = 0;
            button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(button->hasFocus());
            QTest::keyClick(button, key);
            EXPECT_EQ(page.clicks[button->text()], 1) << button->text().toStdString() << " key " << key;
            // One entry in the map means no other button was clicked along with this one.
            EXPECT_EQ(page.clicks.size(), 1u) << button->text().toStdString();
            EXPECT_EQ(page.defaults, 0) << button->text().toStdString() << " key " << key;
        }
    }
}

TEST(ButtonKeys, ReturnElsewhereAndCtrlReturnStayThePages)
{
    Page page;
    page.field->setFocus();
    QTest::keyClick(page.field, Qt::Key_Return);
    EXPECT_EQ(page.defaults, 1) << "Return in a field is the page's";
    page.back->setFocus(Qt::TabFocusReason);
    // The shortcuts are for the bare keys, so this press reaches neither the button nor the
    // default action.
    QTest::keyClick(page.back, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(page.clicks.empty()) << "Ctrl+Return is no press of the button";
    page.back->setEnabled(false);
    page.field->setFocus();
    QTest::keyClick(page.field, Qt::Key_Enter);
    // One from Return and one from Enter in the field; Ctrl+Return in between added nothing.
    EXPECT_EQ(page.defaults, 2);
}

}  // namespace
}  // namespace ostrel
