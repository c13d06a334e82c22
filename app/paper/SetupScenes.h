#pragma once

// The pictures of the setup pages and the guidance screens: the welcome (three grey
// message cards, an arrow and one clean page), the question (a clean page with a copper
// speech bubble that hops at every answer) and iCloud (a copper dot travelling from a
// phone to a laptop).

#include "app/paper/PaperScript.h"
#include "app/paper/PaperTrack.h"
#include "app/paper/QuietStage.h"

#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class WelcomeScene : public QuietStage {
    Q_OBJECT
public:
    WelcomeScene(Scheduler& scheduler, double height, QWidget* parent = nullptr);
    static constexpr const char* spokenLabel = "Three grey message cards, an arrow, and one clean page";

protected:
    void paintPieces(PaperCanvas& canvas) override;
};

class AskScene : public QuietStage {
    Q_OBJECT
public:
    AskScene(Scheduler& scheduler, double height, std::optional<QString> choice, QWidget* parent = nullptr);
    static constexpr const char* spokenLabel = "A clean page with a copper speech bubble at its corner";

    // The setup question's answer; a change makes the bubble hop (not under Reduce Motion).
    void setChoice(std::optional<QString> choice);
    const std::optional<QString>& choice() const { return choice_; }
    // How high the bubble floats now (3 at the top of a hop, 0 at rest).
    double hop() const { return hop_.value(now()); }

protected:
    void paintPieces(PaperCanvas& canvas) override;
    bool sceneMoving(double now) const override;
    void stageHidden() override;

private:
    std::optional<QString> choice_;
    PaperTrack hop_;
    std::vector<std::unique_ptr<PaperScript>> hops_;
};

class ICloudScene : public QuietStage {
    Q_OBJECT
public:
    ICloudScene(Scheduler& scheduler, double height, QWidget* parent = nullptr);
    static constexpr const char* spokenLabel = "A copper dot travels from an iPhone to a Mac";

    bool traveled() const { return traveled_.target() >= 1; }
    double aloft() const { return aloft_.value(now()); }
    // How far left of its resting place the dot is drawn now, in canvas units.
    double dotShift() const;

protected:
    void paintPieces(PaperCanvas& canvas) override;
    bool sceneMoving(double now) const override;
    void stageShown(bool first) override;
    void stageHidden() override;

private:
    PaperTrack traveled_;
    PaperTrack aloft_;
    std::unique_ptr<PaperScript> travel_;
};

}  // namespace ostrel
