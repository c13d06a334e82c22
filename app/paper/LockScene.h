#pragma once

// The picture of the disk-access page: a cream padlock with a slate shackle and a copper
// keyhole that opens, with a drip and a click, once the Messages database becomes readable.

#include "app/paper/PaperScript.h"
#include "app/paper/PaperTrack.h"
#include "app/paper/QuietStage.h"

#include <functional>
#include <memory>

namespace ostrel {

class LockScene : public QuietStage {
    Q_OBJECT
public:
    // `drip` plays the drip sound (the style kit's Feedback); it may be empty.
    LockScene(Scheduler& scheduler, double height, bool open, bool parallax, std::function<void()> drip = {},
              QWidget* parent = nullptr);

    static constexpr const char* openLabel = "An open padlock";
    static constexpr const char* closedLabel = "A closed padlock with a copper keyhole";

    bool isOpen() const { return open_; }
    void setOpen(bool open);

    bool lifted() const { return lifted_.target() >= 1; }
    bool clicked() const { return clicked_.target() >= 1; }
    bool settled() const { return settled_; }
    // How far up the shackle is drawn now (0 closed, 1 lifted).
    double liftProgress() const { return lifted_.value(now()); }

signals:
    // The moment the padlock gives its tap and drip.
    void unlocked();

protected:
    void paintPieces(PaperCanvas& canvas) override;
    bool sceneMoving(double now) const override;
    void stageShown(bool first) override;
    void stageHidden() override;

private:
    void unlock();
    PaperPiece shacklePiece(double unit) const;

    bool open_;
    bool settled_ = false;
    std::function<void()> drip_;
    PaperTrack lifted_;
    PaperTrack clicked_;
    std::unique_ptr<PaperScript> settle_;
    std::unique_ptr<PaperScript> opening_;
};

}  // namespace ostrel
