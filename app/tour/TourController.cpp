/*
 * Moves the tour through its steps and stores that it was seen. due() names the audience to offer
 * a tour to and start() takes it; next() and back() then change the step and after it the move
 * counter. Skipping or passing the last step marks the tour seen, while stop() and requestReplay()
 * end it without that mark.
 */
#include "app/tour/TourController.h"

#include "app/tourcore/TourActivity.h"

#include "app/model/AppModel.h"
#include "ostrelkit/platform/Settings.h"

#include <QApplication>
#include <QWidget>

#include <charconv>

namespace ostrel {

int TourStore::seenVersion() const
{
    if (defaults_ == nullptr)
        return 0;
    const std::optional<std::string> stored = defaults_->string(seenKey);
    if (!stored)
        return 0;
    int value = 0;
    const char* end = stored->data() + stored->size();
    const auto [at, error] = std::from_chars(stored->data(), end, value);
    // The whole string has to be a number that fits: "1" gives 1, while "1x" and an empty string
    // give 0.
    return error == std::errc() && at == end ? value : 0;
}

void TourStore::markSeen()
{
    if (defaults_ != nullptr)
        defaults_->setString(seenKey, "1");
}

bool TourStore::newCustomer() const
{
    return defaults_ != nullptr && defaults_->boolean(newCustomerKey).value_or(false);
}

void TourStore::markNewCustomer()
{
    if (defaults_ != nullptr)
        defaults_->setBoolean(newCustomerKey, true);
}

TourController::TourController(TourStore store, QObject* parent) : QObject(parent), store_(store) {}

TourController& TourController::shared()
{
    // Never deleted, so references to it hold until the process ends.
    static auto* tour = new TourController(TourStore());
    return *tour;
}

std::optional<TourController::Audience> TourController::due() const
{
    // A requested replay comes before the other checks, so it is due even when the tour was seen
    // or already offered.
    if (replayRequested_)
        return Audience::replay;
    if (!autoStartAllowed_ || offeredThisSession_)
        return std::nullopt;
    if (store_.seenVersion() > 0)
        return std::nullopt;
    return store_.newCustomer() ? Audience::newUser : Audience::existing;
}

void TourController::start(Audience audience)
{
    // The audience and the replay request are settled before the step changes, so a listener to
    // stepChanged() reads the new values.
    if (audience_ != audience) {
        audience_ = audience;
        emit audienceChanged();
    }
    if (replayRequested_) {
        replayRequested_ = false;
        emit replayRequestedChanged();
    }
    offeredThisSession_ = true;
    setStep(TourStep::who);
    setMoves(moves_ + 1);
    // The two counters stay equal until the first next() or back() that changes the step.
    if (startMoves_ != moves_) {
        startMoves_ = moves_;
        emit startMovesChanged();
    }
}

void TourController::next()
{
    if (!step_)
        return;
    if (const std::optional<TourStep> following = nextStep(*step_)) {
        setStep(following);
        setMoves(moves_ + 1);
    } else {
        finish();
    }
}

void TourController::back()
{
    if (!step_)
        return;
    if (const std::optional<TourStep> before = previousStep(*step_)) {
        setStep(before);
        setMoves(moves_ + 1);
    }
}

void TourController::skip()
{
    // Stored before the step is cleared, so due() already counts the tour as seen when
    // stepChanged() goes out.
    store_.markSeen();
    setStep(std::nullopt);
}

void TourController::requestReplay()
{
    setStep(std::nullopt);
    if (!replayRequested_) {
        replayRequested_ = true;
        emit replayRequestedChanged();
    }
}

void TourController::stop()
{
    setStep(std::nullopt);
}

void TourController::setStep(std::optional<TourStep> step)
{
    if (step_ == step)
        return;
    step_ = step;
    // Only the shared tour reports to the process-wide flag; other instances leave it alone.
    if (this == &shared())
        TourActivity::setShowsStep(step_.has_value());
    emit stepChanged();
}

void TourController::setMoves(int moves)
{
    if (moves_ == moves)
        return;
    moves_ = moves;
    emit movesChanged();
}

void TourController::replay(AppModel& model, const std::function<void()>& showMainWindow, TourController& tour)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName().contains(QStringLiteral("Settings"), Qt::CaseInsensitive))
            window->close();
    if (showMainWindow)
        showMainWindow();
    // Requested before the welcome flag is set, so whatever reacts to the flag finds the replay
    // pending.
    tour.requestReplay();
    if (!model.replayWelcome())
        model.setReplayWelcome(true);
}

}  // namespace ostrel
