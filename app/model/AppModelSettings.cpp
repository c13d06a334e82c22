/*
 * Carries the user's choices between the settings store and the model. applyStoredSettings fills
 * the members from the store, with a default for each absent switch, and the setters write later
 * changes back under the same keys. Setters for choices that shape the transcript assign the
 * member, store it and then recompute, while the merge choice affects loading and so runs the
 * start again.
 */
#include "app/model/AppModel.h"
#include "app/model/ScopeSettingKeys.h"

#include "app/model/SettingsDates.h"
#include "app/model/WhatsNewStore.h"

#include <QPointer>

namespace ostrel {
namespace {

// Stored values are found by these exact strings: a renamed key would make an earlier choice read
// as absent and fall back to its default.
constexpr std::string_view dropPlaceholdersKey = "trim.dropAttachmentPlaceholders";
constexpr std::string_view dropReactionsKey = "trim.dropReactions";
constexpr std::string_view anonymizeKey = "transcript.anonymizeSpeakers";
constexpr std::string_view mergeKey = "groups.mergeChangedMembership";
constexpr std::string_view systemEventsKey = "groups.showSystemEvents";
constexpr std::string_view welcomeKey = "onboarding.welcomeCompleted";
constexpr std::string_view legalVersionKey = "legal.acceptedVersion";
constexpr std::string_view legalDateKey = "legal.acceptedAt";
constexpr std::string_view intentKey = "onboarding.intentPromptID";
constexpr std::string_view bannerKey = "onboarding.sparseBannerDismissed";
constexpr std::string_view settingsTabKey = "prefs.selectedTab";

// Each category has its own key, ending in its raw value, so a changed raw value would lose the
// stored switch.
std::string detectorKey(SecretCategory category)
{
    return "sensitive.detector." + std::string(rawValue(category));
}

std::string scrubberKey(ScrubberCategory category)
{
    return "sensitive.scrubber." + std::string(rawValue(category));
}

}  // namespace

// Writes the members directly and triggers neither a recompute nor a write back to the store.
void AppModel::applyStoredSettings()
{
    const Settings& d = defaults_;
    trim_.dropAttachmentPlaceholders = d.boolean(dropPlaceholdersKey).value_or(false);
    trim_.dropReactions = d.boolean(dropReactionsKey).value_or(false);
    anonymizeSpeakers_ = d.boolean(anonymizeKey).value_or(false);

    // A stored plan counts only with the stored target it belongs to.
    if (const std::optional<std::string> id = d.string(targetKey))
        if (const ContextTarget* found = catalog_->target(*id)) {
            // Set before the plan is looked up, because the name is searched among this target's
            // own plans. A missing or unknown name gives the conservative tier, and an unknown
            // target leaves both members as they were.
            target_ = *found;
            const std::optional<std::string> planName = d.string(planKey);
            const PlanTier* tier = planName ? target_.planNamed(*planName) : nullptr;
            plan_ = tier != nullptr ? *tier : target_.conservativeTier();
        }

    mergeChangedMembership_ = d.boolean(mergeKey).value_or(true);
    showSystemEvents_ = d.boolean(systemEventsKey).value_or(true);
    welcomeCompleted_ = d.boolean(welcomeKey).value_or(false);
    legalAcceptedVersion_ = d.string(legalVersionKey);
    intentPromptID_ = d.string(intentKey);
    // Depends on welcomeCompleted_, so it has to come after that has been read.
    whatsNewPending_ = WhatsNewStore{d, std::string(whatsNewVersion)}.isDue(welcomeCompleted_);
    sparseBannerDismissed_ = d.boolean(bannerKey).value_or(false);

    SecretCategorySet detectors;
    // Detectors are on unless stored as off, whereas the scrubbers below are off unless stored as
    // on. A category with no stored value therefore starts detected but not scrubbed.
    for (const SecretCategory category : allSecretCategories)
        if (d.boolean(detectorKey(category)).value_or(true))
            detectors.insert(category);
    enabledDetectors_ = detectors;
    ScrubberCategorySet scrubbers;
    for (const ScrubberCategory category : allScrubberCategories)
        if (d.boolean(scrubberKey(category)).value_or(false))
            scrubbers.insert(category);
    enabledScrubbers_ = scrubbers;
}

bool AppModel::onboardingComplete() const
{
    // The accepted version must equal the current one, so a new legalVersion makes onboarding
    // incomplete again, even for someone who has finished the welcome.
    return welcomeCompleted_ && legalAcceptedVersion_ == legalVersion;
}

bool AppModel::showSparseBanner() const
{
    return phase_.is(ModelPhase::Kind::ready) && !sparseBannerDismissed_ && listCompleteness_.isSparse();
}

void AppModel::setDropAttachmentPlaceholders(bool value)
{
    // Changes a copy of the whole options, so the other switch keeps its value.
    Transcript::TrimOptions next = trim_;
    next.dropAttachmentPlaceholders = value;
    assignTrim(next);
    defaults_.setBoolean(dropPlaceholdersKey, value);
    recompute();
}

void AppModel::setDropReactions(bool value)
{
    Transcript::TrimOptions next = trim_;
    next.dropReactions = value;
    assignTrim(next);
    defaults_.setBoolean(dropReactionsKey, value);
    recompute();
}

void AppModel::setAnonymizeSpeakers(bool value)
{
    // An unchanged value costs neither a write nor a recompute.
    if (value == anonymizeSpeakers_)
        return;
    assignAnonymizeSpeakers(value);
    defaults_.setBoolean(anonymizeKey, value);
    recompute();
}

void AppModel::setShowSystemEvents(bool value)
{
    if (value == showSystemEvents_)
        return;
    assignShowSystemEvents(value);
    defaults_.setBoolean(systemEventsKey, value);
    recompute();
}

void AppModel::setDetector(SecretCategory category, bool enabled)
{
    if (enabled == enabledDetectors_.contains(category))
        return;
    // The set is changed as a copy and assigned whole, but only the key of the category that
    // changed is written.
    SecretCategorySet next = enabledDetectors_;
    enabled ? next.insert(category) : next.remove(category);
    assignEnabledDetectors(next);
    defaults_.setBoolean(detectorKey(category), enabled);
    recompute();
}

void AppModel::setScrubber(ScrubberCategory category, bool enabled)
{
    if (enabled == enabledScrubbers_.contains(category))
        return;
    ScrubberCategorySet next = enabledScrubbers_;
    enabled ? next.insert(category) : next.remove(category);
    assignEnabledScrubbers(next);
    defaults_.setBoolean(scrubberKey(category), enabled);
    recompute();
}

void AppModel::setMergeChangedMembership(bool value)
{
    if (value == mergeChangedMembership_)
        return;
    assignMergeChangedMembership(value);
    defaults_.setBoolean(mergeKey, value);
    // A start already running loaded with the old choice: it runs again once it ends.
    if (isStarting_) {
        // The choice is already stored and assigned here, so the later run picks it up.
        restartAfterStart_ = true;
        return;
    }
    // The start runs as a posted task, after this setter has returned. Another start may have
    // begun in between, hence the second look at isStarting_.
    pools_.post(this, [this] {
        if (isStarting_)
            restartAfterStart_ = true;
        else
            start();
    });
}

void AppModel::completeWelcome()
{
    setWelcomeCompleted(true);
    defaults_.setBoolean(welcomeKey, true);
    setReplayWelcome(false);
}

void AppModel::acceptLegal()
{
    setLegalAcceptedVersion(std::string(legalVersion));
    defaults_.setString(legalVersionKey, legalVersion);
    writeDate(defaults_, legalDateKey, scheduler_.currentDate());
}

void AppModel::setIntentPrompt(const std::optional<std::string>& id)
{
    // Having no prompt is stored as an absent key, which applyStoredSettings reads back as an
    // empty optional.
    assignIntentPromptID(id);
    if (id)
        defaults_.setString(intentKey, *id);
    else
        defaults_.remove(intentKey);
}

void AppModel::selectSettingsTab(SettingsTab tab)
{
    // The Settings window may still be opening: the same choice lands again a little later.
    const std::string value(rawValue(tab));
    // The same value is written at 0, 100 and 300 ms. The model may be gone by a later turn, so
    // the guarded pointer is tested before defaults_ is touched, and the value is captured by copy
    // because this call has long returned.
    for (const int delay : {0, 100, 300})
        scheduler_.schedule(std::chrono::milliseconds(delay), [this, self = QPointer<AppModel>(this), value] {
            if (self)
                defaults_.setString(settingsTabKey, value);
        });
}

void AppModel::dismissSparseBanner()
{
    setSparseBannerDismissed(true);
    defaults_.setBoolean(bannerKey, true);
}

}  // namespace ostrel
