#pragma once

// The failures a command-line action can end with, each with the one sentence the user reads.

#include "app/model/ModelPhase.h"
#include "app/model/PayloadRoute.h"

#include "ostrelkit/fit/TokenMeter.h"
#include "ostrelkit/prompts/Prompt.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace ostrel {

struct OstrelIntentError {
    enum class Kind {
        sensitive,
        tooLong,
        appNotReady,
        needsFullDiskAccess,
        needsSetup,
        noConversations,
        stillSyncing,
        cannotRead,
        notFound,
        emptyRange,
        needsTopic,
        stillPreparing,
        // The clipboard did not take the text; `notice` is the model's own sentence.
        clipboardMissed,
    };

    Kind kind = Kind::appNotReady;
    int count = 0;                                  // sensitive
    PayloadRoute route = PayloadRoute::fits;        // tooLong
    std::string target;                             // tooLong: the AI's shown name
    std::string notice;                             // clipboardMissed

    static OstrelIntentError of(Kind kind) { return OstrelIntentError{kind, 0, PayloadRoute::fits, {}, {}}; }
    static OstrelIntentError sensitive(int count) { return {Kind::sensitive, count, PayloadRoute::fits, {}, {}}; }
    static OstrelIntentError tooLong(PayloadRoute route, std::string target)
    {
        return {Kind::tooLong, 0, route, std::move(target), {}};
    }
    static OstrelIntentError clipboardMissed(std::string notice)
    {
        return {Kind::clipboardMissed, 0, PayloadRoute::fits, {}, std::move(notice)};
    }

    // The error that stands for a phase in which the conversation list cannot be used;
    // nothing for `ready`.
    static std::optional<OstrelIntentError> forPhase(const ModelPhase& phase);

    // Why the output gate refused a copy, told from the model's state as the gate saw it:
    // a prompt waiting for its topic, nothing in the range, else too long for the plan.
    static OstrelIntentError forBlockedCopy(bool fillInReady, const std::optional<TokenMeter>& meter,
                                            const std::optional<Prompt>& prompt, const std::string& targetName);

    // The sentence the user reads.
    std::string message() const;

    bool operator==(const OstrelIntentError&) const = default;
};

// The sentence, for test failures and logs.
std::ostream& operator<<(std::ostream& stream, const OstrelIntentError& error);

}  // namespace ostrel
