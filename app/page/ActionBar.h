#pragma once

// The strip at the foot of the main page: a hint line saying what became of the last
// output, and one row with the prompt menu, the topic field for a prompt that takes one,
// the export menu and the hero button that copies for the chosen AI or saves a file for
// upload. After a copy or a saved file it starts the window's distill effect, and when a
// saved file lands it opens the download confirmation above itself.

#include "app/model/AppModel.h"

#include <QPointer>
#include <QWidget>

// After the Qt headers: the tool that reads the headers for signals needs that order.
#include "app/platform/Scheduler.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QLabel;

namespace ostrel {

class ActionBarHero;
class DistillStage;
class DownloadConfirmation;
class ExportMenu;
class GlassCluster;
class MaterialChip;
class PromptMenu;
class SymbolMark;
class ToneLabel;
class TopicField;

class ActionBar : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> openSettings;
        // Whether the Quick Copy panel is on screen; a copy made there plays no effect here.
        std::function<bool()> quickCopyPanelVisible;
        std::function<void(const std::string&)> announce;
        std::function<void(const std::filesystem::path&)> preview;
        std::function<void(const std::filesystem::path&)> reveal;
        std::function<bool()> tourShowsStep;
    };

    // `stage` is the window's distill stage; without one a saved file confirms at once.
    ActionBar(AppModel& model, Scheduler& scheduler, DistillStage* stage, Hooks hooks, QWidget* parent = nullptr);
    ~ActionBar() override;

    bool compact() const { return compact_; }
    ActionBarHero* hero() const { return hero_; }
    PromptMenu* promptMenu() const { return promptMenu_; }
    ExportMenu* exportMenu() const { return exportMenu_; }
    TopicField* topicField() const { return topic_; }
    MaterialChip* hintChip() const { return hintChip_; }
    QLabel* hintLabel() const;
    // The confirmation while it is up; null otherwise.
    DownloadConfirmation* confirmation() const { return confirmation_; }

    // The hero's action: copy, or save a file for upload.
    void performHero();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lets the pointer through everywhere but the capsule.
    void followCapsule();
    bool heroIsSave() const;
    bool copyAcknowledged() const;
    bool exportAcknowledged() const;
    void refresh();
    void refreshHint();
    void refreshTopic();
    void chooseForm();
    void reportHero();
    void reportExportMenu();
    void copied();
    void downloaded();
    void landed();
    void showConfirmation();
    void closeConfirmation();
    // Done and Escape on the confirmation: the keyboard goes back to the control that had it
    // when the panel came up, else to the control the saved file landed on, in a window that
    // has the keyboard again.
    void returnKeyboard(QWidget* opener);

    AppModel& model_;
    DistillStage* stage_;
    Hooks hooks_;
    GlassCluster* cluster_;
    MaterialChip* hintChip_;
    SymbolMark* hintSymbol_;
    ToneLabel* hintText_;
    PromptMenu* promptMenu_;
    TopicField* topic_;
    ExportMenu* exportMenu_;
    ActionBarHero* hero_;
    DownloadConfirmation* confirmation_ = nullptr;
    QPointer<QWidget> confirmationOpener_;
    std::string hintID_;
    bool compact_ = false;
    std::optional<QPointF> heroCentre_;
    std::optional<QPointF> exportCentre_;
};

}  // namespace ostrel
