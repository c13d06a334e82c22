#pragma once

// Runs one command-line action against the model: waits for the conversation list, opens
// a conversation in the main window, or borrows the model to copy a conversation for a
// chosen range and AI and then puts the user's own choices back.

#include "app/intents/IntentModel.h"
#include "app/intents/OstrelIntentError.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace ostrel {

class IntentRunner {
public:
    using Done = std::function<void(std::optional<OstrelIntentError>)>;
    // The waiting step before any work.
    using Prepare = std::function<void(IntentModel&, Done)>;

    struct Copied {
        std::string name;    // the conversation's shown name
        std::string target;  // the AI it was copied for
        bool operator==(const Copied&) const = default;
    };
    using CopyOutcome = std::variant<Copied, OstrelIntentError>;

    static constexpr std::chrono::seconds listWait{30};
    static constexpr std::chrono::milliseconds listPoll{100};
    // How long after the first ask of the desktop's address book a list still waits for its
    // answer: a desktop's book answers well within it, one that does not is not waited for
    // longer, and later asks are never waited for.
    static constexpr std::chrono::seconds addressBookWait{2};
    static constexpr std::chrono::seconds settleWait{12};

    // The model must outlive every action started here. No `prepare`: loadList.
    explicit IntentRunner(std::shared_ptr<IntentModel> model, Prepare prepare = {}, bool requiresSetup = true);

    // Starts the model when it has not started, waits up to 30 s for the list, and ends with
    // the phase's error when the list cannot be used. While the desktop's address book is
    // being asked for the first time, the list waits for its names until addressBookWait after
    // that ask began.
    static void loadList(IntentModel& model, Done done);

    // Brings the main window forward and opens the conversation when it exists; never fails.
    void open(const std::string& id, std::function<void()> done) const;

    // Copies the conversation's payload for `preset` and the AI `targetID` (none: the AI
    // picked in the main window).
    void copy(const std::string& id, DatePreset preset, const std::optional<std::string>& targetID,
              std::function<void(CopyOutcome)> done) const;

private:
    struct CopyRun;

    std::shared_ptr<IntentModel> model_;
    Prepare prepare_;
    bool requiresSetup_;
};

}  // namespace ostrel
