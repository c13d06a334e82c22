#pragma once

// One main window's page-header state: whether the header is folded into its one line
// (by scrolling or by the user), whether the timeline panel is open, and the calibration
// ratio of the page's byte-based fit estimates. Main thread only.

#include <QObject>

namespace ostrel {

class PageChrome final : public QObject {
    Q_OBJECT
public:
    // Scrolling: a step this small is ignored, a jump this large is not scrolling, the top
    // unfolds, and the travel in one direction that folds and that unfolds.
    static constexpr double ignoredStep = 0.5;
    static constexpr double jump = 300;
    static constexpr double nearTop = 40;
    static constexpr double foldTravel = 28;
    static constexpr double unfoldTravel = -90;

    using QObject::QObject;

    bool compact() const { return compact_; }
    bool foldedByUser() const { return foldedByUser_; }
    bool timelineExpanded() const { return timelineExpanded_; }
    double ratio() const { return ratio_; }
    double lastY() const { return lastY_; }
    double travel() const { return travel_; }

    void setTimelineExpanded(bool value);
    void setRatio(double value);

    // The transcript's scroll offset, 0 at its top, as the reader scrolled it.
    void scrolled(double y);
    // The transcript moved itself to y to keep what it brought into view there (its header or
    // a panel beside it changed its size): no travel of the reader's, so the header stays.
    void held(double y);
    // False also clears the user's fold; true closes the timeline panel.
    void setCompact(bool compact);
    // The collapse button: folds and keeps the header folded while scrolling.
    void fold();
    // Back to the full header with the panel closed; the ratio stays. On a cramped page the
    // header comes back folded instead.
    void reset();
    // The page is too short for the full header beside a readable transcript (the smallest
    // windows): a header that is full when the page becomes cramped, or that a new
    // conversation brings back, folds into its line and stays folded while scrolling, as the
    // user's fold does. The reader may still unfold it; room again unfolds a header that was
    // folded for want of it.
    void setCramped(bool cramped);
    bool cramped() const { return cramped_; }
    // On a cramped page, folds a full header back into its line (the guided tour, once it has
    // shown the header's choices, and the timeline once closed, give the page its room back);
    // elsewhere nothing.
    void restForRoom();

signals:
    void compactChanged();
    void foldedByUserChanged();
    void timelineExpandedChanged();
    void ratioChanged();

private:
    void assign(bool& field, bool value, void (PageChrome::*signal)());

    void foldForRoom();

    bool cramped_ = false;
    bool foldedForRoom_ = false;
    bool compact_ = false;
    bool foldedByUser_ = false;
    bool timelineExpanded_ = false;
    double ratio_ = 1.0;
    double lastY_ = 0;
    double travel_ = 0;
};

}  // namespace ostrel
