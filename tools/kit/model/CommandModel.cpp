// model [--home DIR] [--data-dir DIR] STEP…: drives the application model over a home
// folder, step by step, and prints its observable state as one JSON object after each
// step, once the step's background work has settled.

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/platform/linux/IniSettings.h"
#include "app/platform/linux/MachineIDSource.h"
#include "app/platform/linux/TimerScheduler.h"
#include "ostrelkit/base/IsoDate.h"
#include "ostrelkit/contacts/ContactsFile.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "tools/kit/Command.h"
#include "tools/kit/Output.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>

namespace ostrel::kit {
namespace {

Json jsonRange(const std::optional<DateRange>& range)
{
    if (!range)
        return nullptr;
    return Json{{"lower", isoDate(range->lower)}, {"upper", isoDate(range->upper)}};
}

Json state(const AppModel& model)
{
    Json settings{{"dropAttachmentPlaceholders", model.trim().dropAttachmentPlaceholders},
                  {"dropReactions", model.trim().dropReactions},
                  {"anonymizeSpeakers", model.anonymizeSpeakers()},
                  {"mergeChangedMembership", model.mergeChangedMembership()},
                  {"showSystemEvents", model.showSystemEvents()},
                  {"welcomeCompleted", model.welcomeCompleted()},
                  {"legalAcceptedVersion", model.legalAcceptedVersion() ? Json(*model.legalAcceptedVersion()) : Json()},
                  {"onboardingComplete", model.onboardingComplete()},
                  {"intentPromptID", model.intentPromptID() ? Json(*model.intentPromptID()) : Json()},
                  {"whatsNewPending", model.whatsNewPending()},
                  {"sparseBannerDismissed", model.sparseBannerDismissed()}};
    Json detectors = Json::array();
    for (const SecretCategory category : allSecretCategories)
        if (model.enabledDetectors().contains(category))
            detectors.push_back(rawValue(category));
    Json scrubbers = Json::array();
    for (const ScrubberCategory category : allScrubberCategories)
        if (model.enabledScrubbers().contains(category))
            scrubbers.push_back(rawValue(category));
    settings["detectors"] = detectors;
    settings["scrubbers"] = scrubbers;

    const std::optional<Conversation> open = model.selectedConversation();
    Json out;
    out["phase"] = model.phase().text();
    out["completeness"] = model.listCompleteness().text();
    out["showSparseBanner"] = model.showSparseBanner();
    out["contactsGranted"] = model.contactsGranted();
    out["selection"] = Json{{"id", model.selectedID() ? Json(*model.selectedID()) : Json()},
                            {"listed", open.has_value()},
                            {"title", model.selectedTitle()},
                            {"pageTitle", model.pageTitle()},
                            {"number", model.selectedNumber()},
                            {"isGroup", model.selectedIsGroup()},
                            {"noteToSelf", model.selectedNoteToSelf()}};
    out["detail"] = model.detail().text();
    out["scope"] = Json{{"preset", rawValue(model.preset())},
                        {"customRange", jsonRange(model.customRange())},
                        {"activeBounds", jsonRange(model.activeBounds())}};
    out["bounds"] = Json{{"records", jsonRange(model.recordsSpan())},
                         {"conversation", jsonRange(model.conversationSpan())}};
    Json presetCounts = Json::object();
    for (const DatePreset preset : allDatePresets)
        if (const std::optional<int64_t> count = model.messageCount(preset))
            presetCounts[std::string(rawValue(preset))] = *count;
    out["counts"] = Json{{"conversations", model.conversations().size()},
                         {"records", model.fullRecords().size()},
                         {"skipped", model.selectedSkipped().size()},
                         {"events", model.selectedSystemEvents().size()},
                         {"byPreset", presetCounts}};
    out["target"] = Json{{"id", model.target().id}, {"name", model.target().name}};
    out["plan"] = Json{{"plan", model.plan().plan}, {"window", model.plan().window}};
    out["settings"] = settings;
    out["badge"] = model.hasNewActivity();
    out["index"] = Json{{"generation", model.indexGeneration()},
                        {"indexing", model.isIndexingContent()},
                        {"entries", model.contentIndex() ? model.contentIndex()->size() : 0}};
    return out;
}

bool parseBool(const std::string& text)
{
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    throw UsageError("expected true or false, not \"" + text + "\"");
}

Date parseDay(const std::string& text)
{
    if (const std::optional<Date> date = parseIsoDate(text))
        return *date;
    if (const std::optional<Date> day = TargetCatalog::day(text))
        return *day;
    throw UsageError("expected a date as 2024-03-01 or 2024-03-01T12:00:00Z, not \"" + text + "\"");
}

void applySetter(AppModel& model, const std::string& setter, const std::string& value)
{
    if (setter == "dropAttachmentPlaceholders")
        model.setDropAttachmentPlaceholders(parseBool(value));
    else if (setter == "dropReactions")
        model.setDropReactions(parseBool(value));
    else if (setter == "anonymizeSpeakers")
        model.setAnonymizeSpeakers(parseBool(value));
    else if (setter == "showSystemEvents")
        model.setShowSystemEvents(parseBool(value));
    else if (setter == "mergeChangedMembership")
        model.setMergeChangedMembership(parseBool(value));
    else if (setter == "intentPrompt")
        model.setIntentPrompt(value == "none" ? std::nullopt : std::optional(value));
    else if (setter.starts_with("detector.")) {
        const auto category = secretCategoryFromRawValue(setter.substr(9));
        if (!category)
            throw UsageError("unknown flag category \"" + setter.substr(9) + "\"");
        model.setDetector(*category, parseBool(value));
    } else if (setter.starts_with("scrubber.")) {
        const auto category = scrubberCategoryFromRawValue(setter.substr(9));
        if (!category)
            throw UsageError("unknown removal category \"" + setter.substr(9) + "\"");
        model.setScrubber(*category, parseBool(value));
    } else
        throw UsageError("unknown setter \"" + setter + "\"");
}

int runModel(std::span<const std::string> args)
{
    const Arguments arguments(args, {"home", "data-dir"});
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
    RedactionStore redactions(settings, RedactionSecret{[key = FingerprintKey::random()] { return key; }});
    PromptBank prompts(PromptStore(home / ".local" / "share" / "org.ostrel.Ostrel" / "MyPrompts.json"));
    Pools pools;
    TimerScheduler scheduler(QCoreApplication::instance(), pools);
    const MachineIDSource device;

    AppModel::Setup setup{settings, redactions, scheduler, pools};
    setup.device = &device;
    setup.promptBank = &prompts;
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

    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string& step = steps[i];
        const auto next = [&](std::string_view what) -> const std::string& {
            if (i + 1 >= steps.size())
                throw UsageError(step + " needs " + std::string(what));
            return steps[++i];
        };
        if (step == "start")
            model.start();
        else if (step == "select")
            model.select(next("an id"));
        else if (step == "preset") {
            const std::string& raw = next("a preset");
            const auto preset = datePresetFromRawValue(raw);
            if (!preset)
                throw UsageError("unknown preset \"" + raw + "\"");
            model.setPreset(*preset);
            model.rememberPlace();
            model.recompute();
        } else if (step == "range") {
            const Date from = parseDay(next("two dates"));
            const Date to = parseDay(next("two dates"));
            model.setCustomRange(from, to);
        } else if (step == "target") {
            const std::string& id = next("a target id");
            const ContextTarget* target = model.catalog().target(id);
            if (target == nullptr)
                throw UsageError("no target \"" + id + "\" in the catalogue");
            model.setTarget(*target);
        } else if (step == "plan") {
            const std::string& plan = next("a plan name");
            const PlanTier* tier = model.target().planNamed(plan);
            if (tier == nullptr)
                throw UsageError("the target has no plan \"" + plan + "\"");
            model.setPlan(*tier);
        } else if (step == "set") {
            const std::string setter = next("a setter and a value");
            applySetter(model, setter, next("a value"));
        } else if (step == "welcome")
            model.completeWelcome();
        else if (step == "accept-legal")
            model.acceptLegal();
        else if (step == "refresh")
            model.refreshAll();
        else if (step == "poll")
            model.pollActivityOnce();
        else
            throw UsageError("unknown step \"" + step + "\"");
        pools.settle();
        writeLine(std::cout, state(model));
    }
    // The model stops its waits; they end before the clock they sleep on goes.
    owned.reset();
    pools.waitForJobs();
    return 0;
}

const Registration registration(
    {"model", "[--home DIR] [--data-dir DIR] STEP…",
     "drive the application model step by step (start, select ID, preset RAW, range FROM TO, target ID, plan NAME, "
     "set SETTER VALUE, welcome, accept-legal, refresh, poll) and print its state after each",
     runModel});

}  // namespace
}  // namespace ostrel::kit
