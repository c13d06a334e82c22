/*
 * Turns the model's prompts into a flat list of headings and choices, then turns that list into
 * menu items. The list is worked out apart from the menu, with the checked state already settled
 * by comparing each prompt with the selected one. A chosen item hands its own copy of the prompt
 * to the callback.
 */
#include "app/prompts/PromptPicker.h"

#include "app/model/AppModel.h"
#include "app/style/PopupMenu.h"

#include "ostrelkit/prompts/PromptLibrary.h"

#include <QActionGroup>
#include <QMenu>

namespace ostrel {

std::vector<PromptPicker::Entry> PromptPicker::entries(const AppModel& model)
{
    const std::optional<Prompt>& selected = model.selectedPrompt();
    const auto choice = [&](const std::string& title, std::optional<Prompt> prompt) {
        // Two empty optionals compare equal, so "No prompt" is checked exactly when nothing is
        // selected; an empty one never equals a prompt.
        const bool checked = prompt == selected;
        return Entry{false, QString::fromStdString(title), std::move(prompt), checked};
    };
    std::vector<Entry> entries;
    if (selected && selected->isOneOff())
        entries.push_back(choice("Your prompt", selected));
    entries.push_back(choice("No prompt", std::nullopt));
    if (const std::vector<Prompt> mine = model.myPrompts(); !mine.empty()) {
        entries.push_back(Entry{true, QStringLiteral("My Prompts"), std::nullopt, false});
        for (const Prompt& prompt : mine)
            entries.push_back(choice(prompt.title, prompt));
    }
    entries.push_back(Entry{true, QStringLiteral("Ostrel Prompts"), std::nullopt, false});
    for (const Prompt& prompt : PromptLibrary::shared().prompts)
        entries.push_back(choice(prompt.shownTitle(model.selectedIsGroup()), prompt));
    return entries;
}

void PromptPicker::addTo(QMenu& menu, const AppModel& model, Pick pick)
{
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    for (Entry& entry : entries(model)) {
        if (entry.heading) {
            PopupMenu::addSectionTitle(menu, entry.title);
            continue;
        }
        QAction* action = menu.addAction(entry.title);
        action->setCheckable(true);
        action->setChecked(entry.checked);
        group->addAction(action);
        // Only `triggered` is connected, and `setChecked` does not emit it, so filling the menu
        // picks nothing. `pick` is called without a test and must not be empty.
        QObject::connect(action, &QAction::triggered, &menu,
                         [pick, prompt = std::move(entry.prompt)] { pick(prompt); });
    }
}

}  // namespace ostrel
