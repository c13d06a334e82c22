// model [--home DIR] [--data-dir DIR] STEP…: drives the application model over a home
// folder, step by step, and prints its observable state as one JSON object after each
// step, once the step's background work has settled.

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/IniSettings.h"
#include "app/platform/linux/MachineIDSource.h"
#include "app/platform/linux/TimerScheduler.h"
#include "ostrelkit/contacts/ContactsFile.h"
#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "tools/kit/Command.h"
#include "tools/kit/Output.h"
#include "tools/kit/model/ModelSteps.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace ostrel::kit {
namespace {

// One step a line, with its arguments.
std::string stepList()
{
    std::string list;
    for (const ModelStep& step : modelSteps()) {
        if (!list.empty())
            list += "\n";
        list += step.name;
        for (const std::string& argument : step.arguments)
            list += " <" + argument + ">";
    }
    return list;
}

int runModel(std::span<const std::string> args)
{
    const Arguments arguments(args, {"home", "data-dir", "save-dir"}, {"steps"});
    if (arguments.flag("steps")) {
        std::cout << stepList() << '\n';
        return 0;
    }
    const std::vector<std::string>& steps = arguments.positionals();
    if (steps.empty())
        throw UsageError("give at least one step");

    const std::filesystem::path home =
        arguments.option("home") ? std::filesystem::path(*arguments.option("home")) : MessagesAccess::homeDirectory(Environment::process());
    std::optional<TargetCatalog> loadedCatalog;
    if (const auto folder = arguments.option("data-dir"))
        loadedCatalog = TargetCatalog::load(*folder);

    static int argc = 1;
    static char name[] = "ostrel-kit";
    static char* argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);

    IniSettings settings(home / ".config" / "org.ostrel.Ostrel" / "Ostrel.conf");
    // The tool shows no saved redactions, so a key of its own keeps the user's keyring out.
    // Its redactions live in memory: anchors written under that key into the home's file
    // would stand for nothing in the next run, and loading the home's anchors with it would
    // widen them all to whole messages and write them back.
    MemorySettings redactionSettings;
    RedactionStore redactions(redactionSettings, RedactionSecret{[key = FingerprintKey::random()] { return key; }});
    PromptBank prompts(PromptStore(home / ".local" / "share" / "org.ostrel.Ostrel" / "MyPrompts.json"));
    Pools pools;
    TimerScheduler scheduler(QCoreApplication::instance(), pools);
    const MachineIDSource device;
    QUndoStack undoStack;
    QUndoStack settingsUndoStack;

    AppModel::Setup setup{settings, redactions, scheduler, pools};
    setup.device = &device;
    setup.promptBank = &prompts;
    setup.undoStack = &undoStack;
    setup.settingsUndoStack = &settingsUndoStack;
    setup.catalog = loadedCatalog ? &*loadedCatalog : nullptr;
    setup.chatDB = MessagesAccess::chatDBURL(home);
    const Environment& environment = Environment::process();
    const std::optional<std::string> contacts = environment.variable("OSTREL_CONTACTS");
    setup.contactsFile = contacts && !contacts->empty()
                             ? std::filesystem::path(expandTilde(*contacts, environment))
                             : home / ".local" / "share" / "org.ostrel.Ostrel" / "contacts.vcf";
    setup.environment = &environment;
    auto owned = std::make_unique<AppModel>(std::move(setup));
    AppModel& model = *owned;

    ModelContext context{model, pools, arguments.option("save-dir")
                                           ? std::optional<std::filesystem::path>(*arguments.option("save-dir"))
                                           : std::nullopt,
                         &undoStack, &settingsUndoStack};
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto found = std::ranges::find(modelSteps(), steps[i], &ModelStep::name);
        if (found == modelSteps().end())
            throw UsageError("unknown step \"" + steps[i] + "\"");
        if (const size_t left = steps.size() - i - 1; left < found->arguments.size())
            throw UsageError(steps[i] + " needs " + found->arguments[left]);
        const std::span<const std::string> given(steps.data() + i + 1, found->arguments.size());
        i += found->arguments.size();
        found->run(context, given);
        pools.settle();
        Json out;
        for (const ModelSection& section : modelSections())
            section(context, out);
        writeLine(std::cout, out);
    }
    // The model stops its waits; they end before the clock they sleep on goes.
    owned.reset();
    pools.waitForJobs();
    return 0;
}

const Registration registration({"model", "[--home DIR] [--data-dir DIR] [--save-dir DIR] (--steps | STEP…)",
                                 "drive the application model step by step and print its state after each "
                                 "(--steps lists the steps)",
                                 runModel});

}  // namespace
}  // namespace ostrel::kit
