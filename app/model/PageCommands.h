#pragma once

// The commands given for the open conversation's page while that page is on its way: each
// waits, in the order given, for the page of the conversation it was given on, remembering
// whether a key gave it; the model runs them as that page comes to rest and drops those whose
// conversation the user has left.

#include "app/model/ModelValues.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class PageCommands {
public:
    struct Command {
        std::optional<std::string> id;  // the conversation open when it was given
        bool keyboard = false;          // given by a key press
        std::function<void()> action;   // what it does; empty for an output
        // An output the gate found not ready: it waits only for the payload, and one dropped
        // because the user switched conversations says so.
        std::optional<PendingExport> output;
        // Whether it waits for a Trim to Fit under way to end: what follows a trim acts on the
        // trimmed page. The trim's own next step does not.
        bool waitsForTrim = true;
        // Run when it is dropped, for what it leaves undone.
        std::function<void()> dropped;
        // Whether whoever gave it has taken it back (a wait that was cancelled or ran out of
        // time): it is passed over without a word, and holds back nothing behind it.
        std::function<bool()> withdrawn;
    };

    // After every command given before it; one given by the command being run comes next,
    // before the ones that wait behind that command.
    void add(Command command);
    // An output the gate found not ready takes the place of one still waiting: only the
    // newest such request is carried out.
    void addOutput(Command command);

    bool empty() const { return waiting_.empty(); }
    const Command* next() const { return waiting_.empty() ? nullptr : &waiting_.front(); }
    // Whether a command other than an output the gate queued waits.
    bool holdsCommand() const;
    // The output the gate queued that is still waiting, if any.
    std::optional<QueuedExport> waitingOutput() const;

    // Removes the next command to run it; what is added until `ran` follows it at once.
    Command take();
    void ran() { continuing_.reset(); }
    bool running() const { return continuing_.has_value(); }

private:
    std::deque<Command> waiting_;
    // While a command runs: where the commands it gives go.
    std::optional<std::size_t> continuing_;
};

}  // namespace ostrel
