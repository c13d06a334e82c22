/*
 * Tests keyboard travel between controls: reading and rearranging a window's Tab stops, and moving
 * the focus round inside one holder. Each test builds a small window of named buttons, then
 * compares the names met with an expected sequence. Buttons are made without a parent and adopted
 * by a layout, so the order in which they are added sets the Tab order the tests start from.
 */
#include "app/style/FocusRing.h"
#include "app/style/TabOrder.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

// Keeps the order of the widgets, so a Tab order can be compared as a list of words.
std::vector<QString> names(const QList<QWidget*>& widgets)
{
    std::vector<QString> found;
    for (QWidget* each : widgets)
        found.push_back(each->objectName());
    return found;
}

// The name serves as label and as object name; names() and findChild rely on the latter. The focus
// policy is set outright because a button's default comes from the style and may leave out Tab.
QPushButton* button(const char* name, QWidget* parent)
{
    auto* made = new QPushButton(QString::fromUtf8(name), parent);
    made->setObjectName(QString::fromUtf8(name));
    made->setFocusPolicy(Qt::StrongFocus);
    return made;
}

// A panel made after the page (the timeline in the page header) takes its place after the
// controls above it, its own controls in their order, instead of after the page's last.
TEST(TabOrder, APanelMadeLaterFollowsTheControlAboveIt)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* header = new QWidget;
    column->addWidget(header);
    new QVBoxLayout(header);
    header->layout()->addWidget(button("howMuch", nullptr));
    column->addWidget(button("copy", nullptr));
    column->addWidget(button("list", nullptr));
    auto* panel = new QWidget(header);
    panel->setObjectName(QStringLiteral("panel"));
    new QVBoxLayout(panel);
    for (const char* name : {"dates", "done", "chart"})
        panel->layout()->addWidget(button(name, nullptr));
    header->layout()->addWidget(panel);
    using Names = std::vector<QString>;
    // An ASSERT, because placeAfter would prove nothing if the panel already stood in its right
    // place.
    ASSERT_EQ(names(TabOrder::stops(window)),
              (Names{QStringLiteral("howMuch"), QStringLiteral("copy"), QStringLiteral("list"), QStringLiteral("dates"),
                     QStringLiteral("done"), QStringLiteral("chart")}))
        << "made last, the panel comes last";
    // The second argument leaves out the panel's own stops. Otherwise the last stop in the header
    // would be "chart", and the panel would be placed after one of its own buttons.
    EXPECT_EQ(names(TabOrder::stops(*header, panel)), Names{QStringLiteral("howMuch")});
    TabOrder::placeAfter(TabOrder::stops(*header, panel).back(), *panel);
    EXPECT_EQ(names(TabOrder::stops(window)),
              (Names{QStringLiteral("howMuch"), QStringLiteral("dates"), QStringLiteral("done"), QStringLiteral("chart"),
                     QStringLiteral("copy"), QStringLiteral("list")}));
}

// Tab and Shift+Tab go round a card's controls, hidden and disabled ones passed over.
TEST(FocusRing, TabGoesRoundTheHoldersControlsOnly)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = button("before", nullptr);
    column->addWidget(before);
    auto* card = new QWidget;
    new QVBoxLayout(card);
    for (const char* name : {"skip", "hidden", "back", "disabled", "next"})
        card->layout()->addWidget(button(name, nullptr));
    card->findChild<QWidget*>(QStringLiteral("hidden"))->hide();
    card->findChild<QWidget*>(QStringLiteral("disabled"))->setEnabled(false);
    column->addWidget(card);
    window.show();
    QApplication::setActiveWindow(&window);
    // The application has no focus widget until one of its windows is active, so the presses below
    // must wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    // Starts at the last usable button, so the first press already has to wrap: next, skip, back,
    // next, skip.
    card->findChild<QWidget*>(QStringLiteral("next"))->setFocus();
    std::vector<QString> forward;
    for (int press = 0; press < 4; ++press) {
        ASSERT_TRUE(FocusRing::move(*card, true));
        forward.push_back(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(forward, (std::vector<QString>{QStringLiteral("skip"), QStringLiteral("back"), QStringLiteral("next"),
                                             QStringLiteral("skip")}));
    // Backwards from the first button the focus wraps to the last, and does not leave the card for
    // "before".
    ASSERT_TRUE(FocusRing::move(*card, false));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("next"));
    QWidget empty;
    // With no control to go to, move reports false.
    EXPECT_FALSE(FocusRing::move(empty, true));
}

}  // namespace
}  // namespace ostrel
