#pragma once

// The picture of an empty Messages database (an empty paper tray with a copper coin beside
// it) and the picture of Export All (message bubbles, a copper arrow and a stack of pages,
// with a wave of bubbles flying to the pages while files are written).

#include "app/paper/PaperScript.h"
#include "app/paper/PaperTrack.h"
#include "app/paper/QuietStage.h"

#include <array>
#include <memory>
#include <vector>

namespace ostrel {

class EmptyScene : public QuietStage {
    Q_OBJECT
public:
    EmptyScene(Scheduler& scheduler, double height, bool parallax, QWidget* parent = nullptr);
    static constexpr const char* spokenLabel = "An empty paper tray with a copper coin beside it";

protected:
    void paintPieces(PaperCanvas& canvas) override;
};

class ExportScene : public QuietStage {
    Q_OBJECT
public:
    ExportScene(Scheduler& scheduler, double height, bool filing, QWidget* parent = nullptr);
    static constexpr const char* spokenLabel = "Message bubbles, a copper arrow, and a stack of pages";

    struct Entry {
        double x;
        double y;
        int tone;  // index into tones()
    };
    static const std::array<Entry, 5>& bubbles();
    static const std::array<Entry, 3>& pages();

    bool filing() const { return filing_; }
    void setFiling(bool filing);
    // Starts the wave of flyers (once in the scene's life, never under Reduce Motion).
    void file();
    int flights() const { return static_cast<int>(flyers_.size()); }

    // One bubble flying to the pages.
    struct Flyer {
        bool launched = false;
        PaperTrack progress;
        PaperTrack shown{1};
        std::unique_ptr<PaperScript> script;
    };
    const Flyer& flyer(int index) const { return *flyers_.at(static_cast<size_t>(index)); }

protected:
    void paintPieces(PaperCanvas& canvas) override;
    bool sceneMoving(double now) const override;
    void stageShown(bool first) override;
    void stageHidden() override;

private:
    void launchWave();

    bool filing_;
    std::vector<std::unique_ptr<Flyer>> flyers_;
};

}  // namespace ostrel
