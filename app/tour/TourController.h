#pragma once

// The guided tour's state for the whole process: the step on screen, the audience it was
// started for, the move counter the overlay and the stage key their delayed work to, and
// the rule that decides whether a tour is due. It draws nothing.

#include "app/tour/TourStep.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <string_view>

namespace ostrel {

class AppModel;
class Settings;

// Where the tour's two keys live: whether it was seen and whether the user is new.
class TourStore {
public:
    static constexpr std::string_view seenKey = "tour.seenVersion";
    static constexpr std::string_view newCustomerKey = "tour.newCustomer";

    explicit TourStore(Settings* defaults = nullptr) : defaults_(defaults) {}
    Settings* defaults() const { return defaults_; }
    // 0 when absent or not a whole number.
    int seenVersion() const;
    void markSeen();
    bool newCustomer() const;
    void markNewCustomer();

private:
    Settings* defaults_;
};

// The page's state the overlay offers a tour by.
struct TourReadiness {
    bool phaseReady = false;
    bool setupShowing = false;
    bool sheetUp = false;
    bool hasConversations = false;
    bool conversationLoaded = false;

    bool ready() const { return phaseReady && hasConversations && conversationLoaded && !setupShowing && !sheetUp; }
    bool operator==(const TourReadiness&) const = default;
};

class TourController final : public QObject {
    Q_OBJECT

public:
    enum class Audience { newUser, existing, replay };

    // Quick Copy as the tour's last step shows and opens it; the application fills it once
    // the hot key has been set up.
    struct QuickCopy {
        // The key caps; none where no application can have the key.
        QStringList keys{QStringLiteral("Super"), QStringLiteral("Alt"), QStringLiteral("L")};
        bool works = false;              // the global hot key is registered
        bool trayAvailable = true;       // the desktop has a tray for the icon that opens it
        std::function<void()> trigger;   // opens or closes the panel through Quick Copy's gate
    };

    explicit TourController(TourStore store, QObject* parent = nullptr);

    // The one tour of the process; its store is empty until the application gives it the
    // user's settings.
    static TourController& shared();
    void setStore(TourStore store) { store_ = store; }
    const TourStore& store() const { return store_; }

    std::optional<TourStep> step() const { return step_; }
    // A step on screen, or a tour about to start by itself: a tip shown now would be spent
    // under the tour's cards.
    bool holdsTips() const { return step_.has_value() || due().has_value(); }
    Audience audience() const { return audience_; }
    bool replayRequested() const { return replayRequested_; }
    int moves() const { return moves_; }
    int startMoves() const { return startMoves_; }
    bool offeredThisSession() const { return offeredThisSession_; }
    bool autoStartAllowed() const { return autoStartAllowed_; }
    void setAutoStartAllowed(bool allowed) { autoStartAllowed_ = allowed; }
    QuickCopy& quickCopy() { return quickCopy_; }

    // Which tour should be offered now, if any.
    std::optional<Audience> due() const;
    void start(Audience audience);
    void next();
    void back();
    // Ends the tour and marks it seen (also with no tour running).
    void skip();
    void finish() { skip(); }
    // Ends a running tour unseen and asks for a replay.
    void requestReplay();
    // Ends a running tour unseen (a sheet came up, the page went).
    void stop();

    // Replays the tour from the Help menu or the Settings window: closes a shown Settings
    // window, brings the main window forward and lets setup replay the welcome first.
    static void replay(AppModel& model, const std::function<void()>& showMainWindow, TourController& tour = shared());

signals:
    void stepChanged();
    void audienceChanged();
    void replayRequestedChanged();
    void movesChanged();
    void startMovesChanged();

private:
    void setStep(std::optional<TourStep> step);
    void setMoves(int moves);

    TourStore store_;
    std::optional<TourStep> step_;
    Audience audience_ = Audience::newUser;
    bool replayRequested_ = false;
    int moves_ = 0;
    int startMoves_ = 0;
    bool offeredThisSession_ = false;
    bool autoStartAllowed_ = true;
    QuickCopy quickCopy_;
};

}  // namespace ostrel
