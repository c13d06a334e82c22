// The model subcommand's steps over the list, the selection, the scope, the target and the
// settings, and the state they show.

#include "app/model/AppModel.h"
#include "tools/kit/Command.h"
#include "tools/kit/model/ModelSteps.h"

namespace ostrel::kit {
namespace {

// Writes the model's list, selection, scope, target and settings into `out`. It reads through a
// const model, so printing the state cannot change it. An optional without a value becomes a JSON
// null, so its key stays present, as with `intentPromptID` before a prompt is chosen.
void addBasicState(const ModelContext& context, Json& out)
{
    const AppModel& model = context.model;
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
    // Walks the fixed list of categories and not the enabled set, so the array keeps the list's
    // order however the set stores its members. The scrubbers below are built in the same way.
    for (const SecretCategory category : allSecretCategories)
        if (model.enabledDetectors().contains(category))
            detectors.push_back(rawValue(category));
    Json scrubbers = Json::array();
    for (const ScrubberCategory category : allScrubberCategories)
        if (model.enabledScrubbers().contains(category))
            scrubbers.push_back(rawValue(category));
    settings["detectors"] = detectors;
    settings["scrubbers"] = scrubbers;

    // The model can hold a selected id for which it returns no conversation. Both facts are shown:
    // `id` then has a value while `listed` is false.
    const std::optional<Conversation> open = model.selectedConversation();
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
    // A preset for which the model gives no count is left out of the object. A count of 0 is still
    // written, because the test is on the optional and not on the number, so "nothing in range"
    // differs from "no count".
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
    // `entries` is 0 both when there is no content index and when the index is empty; this object
    // does not tell the two apart.
    out["index"] = Json{{"generation", model.indexGeneration()},
                        {"indexing", model.isIndexingContent()},
                        {"entries", model.contentIndex() ? model.contentIndex()->size() : 0}};
}

// Backs the "set" step. Most setter names equal the keys that `addBasicState` prints under
// settings, so a change can be checked under the same name; `intentPrompt` is the exception,
// printed as `intentPromptID`. Its value "none" clears the prompt, so "none" cannot be set as an
// id here. A name that matches no branch throws a UsageError.
void applySetter(AppModel& model, const std::string& setter, const std::string& value)
{
    // Full names are compared first and the two prefixed families last. The value is parsed inside
    // the branch that needs it, because `intentPrompt` takes an id and not a boolean.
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
        // "detector." is nine characters long, so `substr(9)` leaves the category's raw value:
        // "detector.abc" gives "abc". "scrubber." has the same length; a prefix of another length
        // needs another offset.
        const auto category = secretCategoryFromRawValue(setter.substr(9));
        if (!category)
            throw UsageError("unknown flag category \"" + setter.substr(9) + "\"");
        // The category is resolved before the value is parsed, so an unknown category is reported
        // first, and the model has not been touched by then.
        model.setDetector(*category, parseBool(value));
    } else if (setter.starts_with("scrubber.")) {
        const auto category = scrubberCategoryFromRawValue(setter.substr(9));
        if (!category)
            throw UsageError("unknown removal category \"" + setter.substr(9) + "\"");
        model.setScrubber(*category, parseBool(value));
    } else
        throw UsageError("unknown setter \"" + setter + "\"");
}

// Turns a raw name into a preset or throws, so a caller can use the result without a test of its
// own.
DatePreset presetNamed(const std::string& raw)
{
    const auto preset = datePresetFromRawValue(raw);
    if (!preset)
        throw UsageError("unknown preset \"" + raw + "\"");
    return *preset;
}

// Registers the steps together with the function that prints their state. An entry has a name, a
// description of each argument and a callback. The callbacks index `a` without checking its size,
// so the descriptions must number as many as the arguments read: "set" lists two and reads `a[0]`
// and `a[1]`.
const ModelStepRegistration basicRegistration(
    {
        {"start", {}, [](ModelContext& c, auto) { c.model.start(); }},
        {"select", {"an id"}, [](ModelContext& c, auto a) { c.model.select(a[0]); }},
        {"preset", {"a preset"},
         [](ModelContext& c, auto a) {
             // `presetNamed` throws before the model is changed. The preset is set first so that
             // the two calls after it work with the new choice.
             c.model.setPreset(presetNamed(a[0]));
             c.model.rememberPlace();
             c.model.recompute();
         }},
        {"range", {"a first day", "a last day"},
         [](ModelContext& c, auto a) { c.model.setCustomRange(parseDay(a[0]), parseDay(a[1])); }},
        {"target", {"a target id"},
         [](ModelContext& c, auto a) {
             // The catalogue returns a pointer that is null for an unknown id, so it is tested
             // before it is dereferenced for `setTarget`.
             const ContextTarget* target = c.model.catalog().target(a[0]);
             if (target == nullptr)
                 throw UsageError("no target \"" + a[0] + "\" in the catalogue");
             c.model.setTarget(*target);
         }},
        {"plan", {"a plan name"},
         [](ModelContext& c, auto a) {
             // The plan is looked up in the current target, not in the whole catalogue. A script
             // that changes both has to run "target" before "plan", or the name is matched against
             // the old target's plans.
             const PlanTier* tier = c.model.target().planNamed(a[0]);
             if (tier == nullptr)
                 throw UsageError("the target has no plan \"" + a[0] + "\"");
             c.model.setPlan(*tier);
         }},
        {"set", {"a setter", "a value"}, [](ModelContext& c, auto a) { applySetter(c.model, a[0], a[1]); }},
        {"welcome", {}, [](ModelContext& c, auto) { c.model.completeWelcome(); }},
        {"accept-legal", {}, [](ModelContext& c, auto) { c.model.acceptLegal(); }},
        {"refresh", {}, [](ModelContext& c, auto) { c.model.refreshAll(); }},
        {"poll", {}, [](ModelContext& c, auto) { c.model.pollActivityOnce(); }},
    },
    addBasicState);

}  // namespace
}  // namespace ostrel::kit
