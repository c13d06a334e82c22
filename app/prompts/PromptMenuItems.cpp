/*
 * Rebuilds a prompt menu from the model's state whenever it is about to show, and turns a chosen
 * command into a call on the host's hooks. The picker's choices go in first, then the commands
 * that suit the selected prompt. Choosing a command does not run its model operation here: the
 * host gets a closure and the operation runs when the host calls it.
 */
#include "app/prompts/PromptMenuItems.h"

#include "app/tourcore/TourActivity.h"

#include "app/model/AppModel.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

namespace ostrel {

std::vector<PromptMenuItems::Command> PromptMenuItems::commands(const AppModel& model)
{
    std::vector<Command> commands{{QStringLiteral("Write a Prompt…"), &AppModel::writePrompt}};
    if (model.selectedPrompt() && model.selectedPrompt()->isOneOff()) {
        commands.push_back({QStringLiteral("Edit Prompt…"), &AppModel::editOneOffPrompt});
        commands.push_back({QStringLiteral("Save to My Prompts…"), &AppModel::saveOneOffPrompt});
    }
    // The null operation becomes an empty std::function, which is how `addTo` tells this command
    // apart and sends it to `manage`.
    commands.push_back({QStringLiteral("Manage Prompts…"), nullptr});
    return commands;
}

void PromptMenuItems::addTo(QMenu& menu, AppModel& model, const Hooks& hooks)
{
    PromptPicker::addTo(menu, model, hooks.pick);
    menu.addSeparator();
    const bool touring = hooks.tourShowsStep ? hooks.tourShowsStep() : TourActivity::showsStep();
    for (Command& command : commands(model)) {
        QAction* action = menu.addAction(command.title);
        action->setEnabled(!touring);
        if (!command.operation) {
            QObject::connect(action, &QAction::triggered, &menu, [manage = hooks.manage] {
                if (manage)
                    manage();
            });
            continue;
        }
        // The host may run the closure long after the menu closed, so it holds a guarded pointer
        // and does nothing once the model is gone.
        QPointer<AppModel> target(&model);
        QObject::connect(action, &QAction::triggered, &menu,
                         [compose = hooks.compose, operation = std::move(command.operation), target] {
                             if (!compose)
                                 return;
                             compose([operation, target] {
                                 if (target)
                                     operation(*target);
                             });
                         });
    }
}

void PromptMenuItems::attach(QMenu& menu, AppModel& model, Hooks hooks)
{
    QPointer<AppModel> target(&model);
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, target, hooks = std::move(hooks)] {
        menu.clear();
        // `clear` removes actions but not the action group the picker parents to the menu; without
        // this, one more group would stay behind at each showing.
        qDeleteAll(menu.findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
        if (target)
            addTo(menu, *target, hooks);
    });
}

}  // namespace ostrel
