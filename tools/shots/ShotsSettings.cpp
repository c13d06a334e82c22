// The Settings window: each tab, the previews with their switches at the defaults and
// changed, and the prompt placement preview empty and with a long prompt.

#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/prompts/PromptsSettingsView.h"
#include "app/setup/PrivacyLine.h"
#include "app/shell/PromptPlacementPreview.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/ShellPalette.h"
#include "app/style/Color.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace ostrel::shots {

namespace {

// The window and the model it shows, kept together.
class SettingsPicture : public QWidget {
public:
    // Each picture builds its own model and window, so a change made by `prepare` stays inside
    // that picture and the next one starts from the defaults again.
    explicit SettingsPicture(const std::function<void(ShotModel&)>& prepare, SettingsTab tab)
    {
        // The changes go in before the window is built, so its tabs are made from the changed
        // values and need no refresh afterwards.
        prepare(shot_);
        // SettingsWindow takes no tab argument, so the tab to open travels through the stored
        // settings. It is written after `prepare`, which means a `prepare` that touched the same
        // key would lose to `tab`.
        shot_.settings.setString("prefs.selectedTab", rawValue(tab));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The hooks stand in for what the application supplies. `makePromptsTab` captures this
        // picture, so it can be called only while the picture lives, and `wayland` answers false
        // whatever session the tool runs in, which keeps the picture the same on each desktop.
        window_ = new SettingsWindow(*shot_.model, shot_.settings, PreferencesView::Hooks{
                                                  .makePromptsTab = [this] { return promptsTab(); },
                                                  .makePrivacyLine = []() -> QWidget* { return new PrivacyLine; },
                                                  .wayland = [] { return false; }});
        // The window is embedded here as a child widget. With delete-on-close left on, a close
        // would destroy it while `window_` still pointed to it.
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        layout->addWidget(window_);
        // The layout has no margins, so taking the window's own size leaves no border around it in
        // the picture.
        setFixedSize(window_->size());
    }

private:
    // The Prompts tab as the application makes it, with the preview of where a prompt goes.
    QWidget* promptsTab()
    {
        // This names the AppModel owned by `shot_`, not a local object, so the factory below can
        // still use it after this function has returned.
        AppModel& model = *shot_.model;
        return new PromptsSettingsView(model, shot_.scheduler, model.settingsUndoStack(), [&model](QWidget* parent) {
            // The factory hands back two things: the widget to place, and a function that passes
            // it new text. The Prompts view can then drive the preview without knowing its type.
            // The function holds a plain pointer, so it must not be called once the parent has
            // deleted the preview.
            auto* preview = new PromptPlacementPreview(model, parent);
            return PromptsSettingsView::PlacementPreview{preview, [preview](const QString& text) { preview->setText(text); }};
        });
    }

    // Held by value rather than taken from ShotModel::shared(), because the pictures that change
    // settings would otherwise leave their changes to whichever picture came next.
    ShotModel shot_;
    SettingsWindow* window_;
};

// Builds the recipe for one tab's picture. `prepare` defaults to a function that does nothing,
// which is how the pictures at the defaults are made.
Screen settingsTab(const char* name, const char* summary, SettingsTab tab,
                   std::function<void(ShotModel&)> prepare = [](ShotModel&) {})
{
    // Registrations are constructed during static initialization, before a QApplication can exist,
    // and Qt allows no widget before then. The widget work therefore waits inside this function,
    // which copies `tab` and `prepare` because it runs long after settingsTab has returned.
    return Screen{name, summary, [tab, prepare](const ShotContext& context) {
                      auto picture = std::make_unique<SettingsPicture>(prepare, tab);
                      applyWindowScheme(picture.get(), context.scheme);
                      return std::unique_ptr<QWidget>(std::move(picture));
                  }};
}

const Registration general{settingsTab("settings-general", "Settings, General tab", SettingsTab::general)};
const Registration generalChanged{settingsTab("settings-general-changed",
                                              "General with Dark, the light icon and both switches off",
                                              SettingsTab::general, [](ShotModel& shot) {
                                                  // These four are written straight to the stored
                                                  // keys, while the Transcript and Sensitive Data
                                                  // pictures below go through the model's setters.
                                                  shot.settings.setString("appearance.theme", "dark");
                                                  shot.settings.setString("appearance.appIcon", "light");
                                                  shot.settings.setBoolean("distill.sound", false);
                                                  shot.settings.setBoolean("quickCopy.menuBar", false);
                                              })};
const Registration transcript{
    settingsTab("settings-transcript", "Transcript tab with the group preview at the defaults", SettingsTab::transcript)};
const Registration transcriptChanged{settingsTab(
    "settings-transcript-changed", "Transcript tab with photos, reactions and events off", SettingsTab::transcript,
    [](ShotModel& shot) {
        // The flags have opposite senses: the first two drop something when true, the third shows
        // something when true. Hiding all three kinds therefore takes true, true and false.
        shot.model->setDropAttachmentPlaceholders(true);
        shot.model->setDropReactions(true);
        shot.model->setShowSystemEvents(false);
    })};
const Registration sensitive{settingsTab("settings-sensitive",
                                         "Sensitive Data tab with the sensitive preview at the defaults",
                                         SettingsTab::sensitiveData)};
const Registration sensitiveChanged{settingsTab(
    "settings-sensitive-changed", "Sensitive Data with phone and e-mail removal and Person 1 and 2",
    SettingsTab::sensitiveData, [](ShotModel& shot) {
        // Scrubbers start removing when set to true. The last call goes the other way and turns
        // the credit card detector off, a change the summary does not mention.
        shot.model->setScrubber(ScrubberCategory::phone, true);
        shot.model->setScrubber(ScrubberCategory::email, true);
        shot.model->setAnonymizeSpeakers(true);
        shot.model->setDetector(SecretCategory::creditCard, false);
    })};
const Registration prompts{settingsTab("settings-prompts", "Prompts tab: the built-in prompts and where a prompt goes",
                                       SettingsTab::prompts)};

// The placement preview alone, without the Settings window around it, so that its text can be set
// directly instead of being typed into a prompt.
class PlacementPicture : public QWidget {
public:
    explicit PlacementPicture(const QString& text)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        // Made without a parent; adding it to the layout below makes this picture its parent and
        // owner.
        auto* preview = new PromptPlacementPreview(*shot_.model);
        preview->setText(text);
        layout->addWidget(preview);
        // The stretch takes the height left over, so the preview stays at the top at its own
        // height instead of being pulled down to fill the picture.
        layout->addStretch(1);
        // Less the margins of 24 on each side, the preview has 372 by 252 to stand in.
        resize(420, 300);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is resolved at each paint rather than in the constructor, because the window
        // scheme is applied only after the picture has been constructed.
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }

private:
    ShotModel shot_;
};

// Works as settingsTab does: `text` is copied into the function, and each call makes a new picture
// with its own model.
Screen placement(const char* name, const char* summary, QString text)
{
    return Screen{name, summary, [text](const ShotContext& context) {
                      auto picture = std::make_unique<PlacementPicture>(text);
                      applyWindowScheme(picture.get(), context.scheme);
                      return std::unique_ptr<QWidget>(std::move(picture));
                  }};
}

const Registration placementEmpty{
    placement("settings-prompt-placement-empty", "where the prompt goes, nothing typed", QString())};
// Five line breaks make six lines, two more than the four the summary says are kept, so the cut
// falls inside the text.
const Registration placementLong{placement(
    "settings-prompt-placement-6-lines", "where the prompt goes, a six-line prompt cut after four",
    QStringLiteral("Summarize the plan.\nList who drives.\nNote the dates.\nName the cabin.\nAdd costs.\nEnd here."))};

}  // namespace

}  // namespace ostrel::shots
