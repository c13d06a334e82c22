#include "app/page/PlanMenu.h"

#include "app/page/PageHelp.h"
#include "app/style/Color.h"
#include "app/style/KitAccessibility.h"
#include "app/style/FontTable.h"
#include "app/style/PopupMenu.h"

#include "app/model/AppModel.h"

#include <QActionGroup>
#include <QMenu>

namespace ostrel {

PlanMenu::PlanMenu(AppModel& model, QWidget* parent) : QToolButton(parent), model_(model), menu_(new QMenu(this))
{
    setObjectName(QStringLiteral("planMenu"));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFont(ostrel::font(FontRole::pageMenu));
    // The button opens its menu itself rather than as a tool button's menu: screen readers
    // then get the button's own press, which does what a click does (a tool button's instant
    // menu offers them only a "ShowMenu" that opens nothing), and the menu opens without
    // holding the event loop, so a reader's press gets its answer at once.
    PopupMenu::followWindow(*menu_);
    connect(this, &QAbstractButton::clicked, this, &PlanMenu::openMenu);
    // The label alone, as a menu in the borderless style shows it.
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0 2px; }"
                                 "QToolButton::menu-indicator { image: none; width: 0; }"));
    setCursor(Qt::PointingHandCursor);
    connect(&model_, &AppModel::targetChanged, this, &PlanMenu::refresh);
    connect(&model_, &AppModel::planChanged, this, &PlanMenu::refresh);
    refresh();
}

void PlanMenu::refresh()
{
    const ContextTarget& target = model_.target();
    const PlanTier& plan = model_.plan();
    const QString name = QString::fromStdString(target.name);
    setText(QString::fromStdString(plan.plan) + QStringLiteral(" plan"));
    setToolTip(QStringLiteral("Your %1 plan sets how much fits in one message.").arg(name));
    setSpokenName(*this, name + QStringLiteral(" plan, ") + QString::fromStdString(plan.plan));
    applyColor();

    menu_->clear();
    auto* group = new QActionGroup(menu_);
    group->setExclusive(true);
    for (const PlanTier& tier : target.pasteTiers) {
        QAction* action = menu_->addAction(QString::fromStdString(tier.plan));
        action->setCheckable(true);
        action->setChecked(tier == plan);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, tier] {
            // A screen reader's press of the item triggers it with the menu still open, which
            // would hold the window's announcement of the new fit until the menu went: the
            // choice closes the menu as a key or a click does.
            menu_->hide();
            model_.choosePlan(tier);
        });
    }
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("About These Limits\u2026")), &QAction::triggered, this,
            [] { PageHelp::open(QString::fromLatin1(PageHelp::aiLimits)); });
}

void PlanMenu::openMenu()
{
    if (menu_->isVisible())
        return;
    setDown(true);
    connect(menu_, &QMenu::aboutToHide, this, [this] { setDown(false); }, Qt::SingleShotConnection);
    menu_->popup(mapToGlobal(rect().bottomLeft()));
    PopupMenu::standOnCurrent(*menu_);
}

void PlanMenu::applyColor()
{
    const QColor wanted = Color::textSecondary().resolved(this);
    if (palette().color(QPalette::ButtonText) == wanted)
        return;
    QPalette colors = palette();
    colors.setColor(QPalette::ButtonText, wanted);
    setPalette(colors);
}

void PlanMenu::paintEvent(QPaintEvent* event)
{
    // The colour follows the window's scheme at each paint: the button's style sheet keeps
    // the window's palette from reaching it, so no change of palette says when to look again.
    applyColor();
    QToolButton::paintEvent(event);
}

}  // namespace ostrel
