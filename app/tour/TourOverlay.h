#pragma once

// The tour over one main window's split view: it offers a tour when the page is ready,
// moves it on when the user does what a step asks, stops it when the page stops being
// ready, and while a step shows dims the window around the step's areas (clicks inside the
// holes reach the page, clicks elsewhere do nothing), rings them and places the step's card.
// Escape ends the tour; the arrow keys move it, unless a text field is being edited. Each card
// takes the keyboard to be read; when the tour ends from a card, the keyboard goes back to the
// control the user last had it on outside the cards, or had before the tour.

#include "app/tour/TourController.h"
#include "app/tour/TourSpot.h"

#include "app/platform/Scheduler.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace ostrel {

class AppModel;
class PageChrome;
class SmallDistill;
class TourStage;
class ClockTween;
class TranscriptTextView;

class TourOverlay : public QWidget {
    Q_OBJECT
public:
    struct Services {
        AppModel& model;
        Scheduler& scheduler;
        PageChrome& chrome;
        // Hands a text to the window's live status label.
        std::function<void(const QString&)> announce;
        TourController* tour = nullptr;  // the process's tour when none
    };

    static constexpr Scheduler::Duration offerDelay = std::chrono::milliseconds(900);
    static constexpr Scheduler::Duration replayDelay = std::chrono::milliseconds(500);
    static constexpr Scheduler::Duration dropDelay = std::chrono::milliseconds(450);

    // Lies over `over` (the split view), a child of `over`'s parent.
    TourOverlay(Services services, QWidget* over);
    ~TourOverlay() override;

    TourReadiness readiness() const;
    bool sheetUp() const;
    // Every marked area of the window, in the overlay's coordinates.
    std::map<TourTarget, QRectF> frames() const;
    TourSpot spot() const;
    // The step's card now, and where it stands.
    QWidget* card() const { return card_; }
    TourSide side() const { return side_; }
    TourStage* stage() const { return stage_; }
    std::optional<QRectF> chip() const { return chip_; }
    bool reduceMotion() const;
    // The card's entrance now: 0 before it, 1 once it has arrived.
    double entrance() const;
    // Where a card on `side` starts before it slides into place (the first card after a
    // start and the Quick Copy card grow in where they stand instead).
    static QPointF entranceOffset(TourSide side, bool scales, bool reduceMotion, double entrance);
    // How large a card is drawn on its way in: from 96 % for a card that grows in, unless
    // motion is reduced.
    static double entranceScale(bool scales, bool reduceMotion, double entrance);
    // The point a growing card is scaled about: the middle of its edge that faces the spot
    // (`surface` is the card's panel within the card).
    static QPointF entranceAnchor(TourSide side, const QRectF& surface);
    // Moves the tour on from `step` after `delay` unless it was moved meanwhile.
    void advance(TourStep step, Scheduler::Duration delay);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct OfferKey {
        TourReadiness readiness;
        std::optional<TourController::Audience> due;
        bool selection = false;
        bool shown = false;
        bool operator==(const OfferKey&) const = default;
    };

    OfferKey offerKey() const;
    void reconsider();
    void offer();
    void begin(TourController::Audience audience);
    void stopTour();
    void stepChanged();
    // How the scrim follows a change of step.
    enum class ScrimChange { jump, glide, fresh };
    // Places everything over the step's areas; the cut-out goes there as `change` says.
    void layOut(ScrimChange change = ScrimChange::jump);
    void scheduleLayOut();
    void placeCard();
    void drawEntrance();
    // Lays a picture of the card over its place that fades out, and removes the card.
    void retireCard();
    void refreshChip();
    void watchChips();
    bool handleKey(QObject* receiver, QEvent* event);
    bool onCard(const QWidget* widget) const;
    // While a tour runs: notes a control of this window the keyboard went to off the cards.
    void followKeyboard(QWidget* now);
    // At the tour's end: a keyboard left on the card (or nowhere) goes back to that control.
    void returnKeyboard();
    int redactedMarks() const;

    Services services_;
    AppModel& model_;
    TourController& tour_;
    QPointer<QWidget> over_;
    TourStage* stage_;
    QPointer<QWidget> card_;
    TourSide side_ = TourSide::center;
    std::optional<QRectF> chip_;
    std::optional<OfferKey> lastKey_;
    Scheduler::Handle offerWait_;
    Scheduler::Handle dropWait_;
    QPointer<TranscriptTextView> watched_;
    QPointer<SmallDistill> drop_;
    QPointer<QWidget> leavingCard_;
    QPointer<QWidget> keyboardHome_;
    std::string targetID_;
    int marks_ = 0;
    bool layOutQueued_ = false;
    bool filtering_ = false;
    bool pageGoing_ = false;
    std::optional<TourStep> shownStep_;
    ClockTween* entrance_;
    bool entranceScales_ = false;
};

}  // namespace ostrel
