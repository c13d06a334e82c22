// model [--home DIR] [--data-dir DIR] STEP…: drives the application model over a home
// folder, step by step, and prints its observable state as one JSON object after each
// step, once the step's background work has settled.

#include "app/model/AppModel.h"
#include "app/platform/Alert.h"
#include "app/platform/Announcer.h"
#include "app/platform/FileChooser.h"
#include "app/platform/MemoryClipboard.h"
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

#include <QGuiApplication>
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

// The services the model's outputs reach, answered the way a user of the tool asked: the
// clipboard in memory, texts recorded into the context, save panels answered from --save-dir.
class ContextAnnouncer final : public Announcer {
public:
    explicit ContextAnnouncer(ModelContext*& context) : context_(context) {}
    void announce(const std::string& text) override
    {
        if (context_ != nullptr)
            context_->announcements.push_back(text);
    }

private:
    ModelContext*& context_;
};

class ContextAlert final : public Alert {
public:
    explicit ContextAlert(ModelContext*& context) : context_(context) {}
    void show(const std::string& title, const std::string& message) override
    {
        if (context_ != nullptr)
            context_->alerts.emplace_back(title, message);
    }

private:
    ModelContext*& context_;
};

class SaveDirChooser final : public FileChooser {
public:
    explicit SaveDirChooser(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}
    std::optional<std::filesystem::path> chooseSaveFile(const std::string& name, const std::string&) override
    {
        return answer(name);
    }
    std::optional<std::filesystem::path> chooseNewFolder(const NewFolder& request) override
    {
        return answer(request.proposedName);
    }

private:
    std::optional<std::filesystem::path> answer(const std::string& name) const
    {
        if (!folder_)
            return std::nullopt;
        return *folder_ / name;
    }
    std::optional<std::filesystem::path> folder_;
};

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

    // The PDF writer draws text, which needs a GUI application; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "ostrel-kit";
    static char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);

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
    const std::optional<std::filesystem::path> saveDir =
        arguments.option("save-dir") ? std::optional<std::filesystem::path>(*arguments.option("save-dir"))
                                     : std::nullopt;
    ModelContext* context = nullptr;
    MemoryClipboard clipboard;
    ContextAnnouncer announcer(context);
    ContextAlert alert(context);
    SaveDirChooser chooser(saveDir);
    setup.clipboard = &clipboard;
    setup.announcer = &announcer;
    setup.alert = &alert;
    setup.fileChooser = &chooser;
    auto owned = std::make_unique<AppModel>(std::move(setup));
    AppModel& model = *owned;

    ModelContext made{model, pools, saveDir};
    made.undoStack = &undoStack;
    made.settingsUndoStack = &settingsUndoStack;
    made.clipboard = &clipboard;
    context = &made;
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto found = std::ranges::find(modelSteps(), steps[i], &ModelStep::name);
        if (found == modelSteps().end())
            throw UsageError("unknown step \"" + steps[i] + "\"");
        if (const size_t left = steps.size() - i - 1; left < found->arguments.size())
            throw UsageError(steps[i] + " needs " + found->arguments[left]);
        const std::span<const std::string> given(steps.data() + i + 1, found->arguments.size());
        i += found->arguments.size();
        found->run(made, given);
        pools.settle();
        Json out;
        for (const ModelSection& section : modelSections())
            section(made, out);
        writeLine(std::cout, out);
    }
    // The model stops its waits; they end before the clock they sleep on goes.
    owned.reset();
    pools.waitForJobs();
    return 0;
}

const Registration modelRegistration({"model", "[--home DIR] [--data-dir DIR] [--save-dir DIR] (--steps | STEP…)",
                                 "drive the application model step by step and print its state after each "
                                 "(--steps lists the steps)",
                                 runModel});

}  // namespace
}  // namespace ostrel::kit
