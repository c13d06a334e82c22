#include "app/page/PlanMenu.h"

#include "app/support/AppTestSupport.h"
#include "app/support/ChoicesFixture.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

using PlanMenuTest = test::ReadyModelTest;
using PlanChoiceTest = test::ChoicesTest;

void closeMenu(PlanMenu& plan)
{
    plan.planMenu()->hide();
    QCoreApplication::processEvents();
}

}  // namespace

// A screen reader's action does what a click does: whichever the button offers opens the menu,
// and the menu opens on the chosen plan, so a reader says where the keyboard is at once.
TEST_F(PlanMenuTest, EveryWayOfPressingItOpensTheMenuOnTheChosenPlan)
{
    ASSERT_TRUE(model->target().hasPlanChoice()) << model->target().name;
    const PlanTier chosen = model->target().pasteTiers.back();
    model->setPlan(chosen);
    QWidget window;
    auto* plan = new PlanMenu(*model, &window);
    window.show();
    QCoreApplication::processEvents();

    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(plan);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->actionInterface(), nullptr);
    const QStringList actions = button->actionInterface()->actionNames();
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::pressAction())) << actions.join(u',').toStdString();
    for (const QString& action : actions) {
        if (action == QAccessibleActionInterface::setFocusAction())
            continue;
        closeMenu(*plan);
        button->actionInterface()->doAction(action);
        QCoreApplication::processEvents();
        ASSERT_TRUE(plan->planMenu()->isVisible()) << "the reader's " << action.toStdString() << " opens nothing";
        ASSERT_NE(plan->planMenu()->activeAction(), nullptr) << action.toStdString();
        EXPECT_EQ(plan->planMenu()->activeAction()->text().toStdString(), chosen.plan) << action.toStdString();
    }

    closeMenu(*plan);
    plan->setFocus();
    QTest::keyClick(plan, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(plan->planMenu()->isVisible()) << "the space bar";
    closeMenu(*plan);
    QTest::mouseClick(plan, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(plan->planMenu()->isVisible()) << "a click";
    closeMenu(*plan);
}

// A plan chosen right after Down, while the reached row's page is on its way, takes its turn:
// the copy given before it is judged by the plan it was given under, and the choice holds after.
TEST_F(PlanChoiceTest, APlanChosenWhileThePageIsOnItsWayComesAfterTheCopyGivenBeforeIt)
{
    QWidget window;
    auto* plan = new PlanMenu(*model, &window);
    window.show();
    model->select(second);
    model->perform(PendingExport::copy(), false);
    QAction* tiny = nullptr;
    for (QAction* action : plan->planMenu()->actions())
        if (action->text() == "Tiny")
            tiny = action;
    ASSERT_NE(tiny, nullptr);
    tiny->trigger();
    EXPECT_EQ(model->plan().plan, "Roomy") << "the choice waits for the page of the row reached";
    home.settle();
    EXPECT_TRUE(home.clipboard.readText() == secondPayload) << "the copy was given under the roomy plan";
    EXPECT_EQ(model->exportBlocker(), std::nullopt);
    EXPECT_EQ(model->plan().plan, "Tiny");
    EXPECT_EQ(plan->text().toStdString(), "Tiny plan");
}

// A plan chosen through a screen reader's action on its menu item closes the menu as a key or
// a click does: the keyboard is back on the button and the window is free to say the new fit.
TEST_F(PlanMenuTest, APlanChosenByAReadersActionClosesTheMenu)
{
    ASSERT_TRUE(model->target().hasPlanChoice()) << model->target().name;
    model->setPlan(model->target().pasteTiers.front());
    const PlanTier other = model->target().pasteTiers.back();
    QWidget window;
    auto* plan = new PlanMenu(*model, &window);
    window.show();
    QCoreApplication::processEvents();
    plan->openMenu();
    QCoreApplication::processEvents();
    ASSERT_TRUE(plan->planMenu()->isVisible());

    QAction* item = nullptr;
    for (QAction* each : plan->planMenu()->actions())
        if (each->text().toStdString() == other.plan)
            item = each;
    ASSERT_NE(item, nullptr);
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(plan->planMenu());
    ASSERT_NE(menu, nullptr);
    QAccessibleInterface* entry = nullptr;
    for (int i = 0; i < menu->childCount(); ++i)
        if (menu->child(i)->text(QAccessible::Name) == item->text())
            entry = menu->child(i);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->actionInterface(), nullptr);
    entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(model->plan(), other);
    EXPECT_FALSE(plan->planMenu()->isVisible()) << "the menu closes with the choice";
}
