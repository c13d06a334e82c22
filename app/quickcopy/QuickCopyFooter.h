#pragma once

// What the Quick Copy panel's footer says: the status line, the main button's title and
// symbol, and the model's reason not to copy, from the phase and the model's state.

#include "app/quickcopy/QuickCopyPhase.h"

#include "app/model/PageDetail.h"

#include "ostrelkit/fit/TokenMeter.h"

#include <optional>
#include <string>

namespace ostrel {

class AppModel;

struct QuickCopyFooter {
    struct Inputs {
        QuickCopyPhase phase = QuickCopyPhase::idle;
        // The model has taken over the highlighted conversation.
        bool ready = false;
        PageDetail::Kind detail = PageDetail::Kind::none;
        bool rendering = false;
        std::optional<std::string> copyBlockReason;
        std::optional<TokenMeter> meter;
        std::string targetName;
        std::optional<std::string> foundSentence;

        // The model's side of the inputs.
        static Inputs of(const AppModel& model, QuickCopyPhase phase, bool ready);
    };
    // The colour a part of the status line takes.
    enum class Tone { secondary, primary, over, success };
    struct Status {
        std::string symbol;
        Tone symbolTone = Tone::secondary;
        std::string text;
        Tone textTone = Tone::secondary;
        bool operator==(const Status&) const = default;
    };

    static constexpr const char* openInOstrel = "Open in Ostrel";
    static constexpr const char* sensitiveFound = "Sensitive data found.";
    static constexpr const char* stillPreparing = "Still getting it ready. Press Return to try again.";

    // Shown only while the panel is ready and at rest on a loaded, rendered page.
    static std::optional<std::string> blockReason(const Inputs& in);
    static std::string heroTitle(const Inputs& in);
    static std::string heroSymbol(const Inputs& in);
    static Status status(const Inputs& in);
};

}  // namespace ostrel
