/*
 * Checks how the footer turns its inputs into a status line and into the title and symbol of its
 * main button. Each case starts from one ready, unblocked set of inputs and changes only what it
 * is about. The cases settle which input wins when several apply: a reason that blocks copying
 * shows at idle, but gives way while the flow works, and the paste limit counts only once the
 * model is ready.
 */
#include "app/quickcopy/QuickCopyFooter.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Phase = QuickCopyPhase;
using Tone = QuickCopyFooter::Tone;

QuickCopyFooter::Inputs restingOn(Phase phase)
{
    QuickCopyFooter::Inputs in;
    in.phase = phase;
    in.ready = true;
    in.detail = PageDetail::Kind::loaded;
    in.targetName = "Claude";
    // The first number is the token count, far below the 92,000 at which the button still copies.
    // The fourth is the number of messages in the range, which must not be zero for the limit to
    // count.
    in.meter = TokenMeter{1000, 100000, "Claude", 12, 200000};
    return in;
}

TEST(QuickCopyFooterTest, TheStatusLineFollowsThePhase)
{
    auto blocked = restingOn(Phase::idle);
    blocked.copyBlockReason = "Add a topic first.";
    // Each variant keeps the reason and changes one other input, so it shows that working,
    // rendering or not being ready is enough on its own to hide the reason.
    auto blockedWhileWorking = blocked;
    blockedWhileWorking.phase = Phase::working;
    auto blockedWhileRendering = blocked;
    blockedWhileRendering.rendering = true;
    auto blockedBeforeReady = blocked;
    blockedBeforeReady.ready = false;
    auto flagged = restingOn(Phase::flagged);
    flagged.foundSentence = "Found 2 passwords.";

    struct Case {
        const char* name;
        QuickCopyFooter::Inputs in;
        QuickCopyFooter::Status status;
    };
    const std::string privateLine = "Private. It stays on this computer.";
    const Case cases[] = {
        {"at rest", restingOn(Phase::idle), {"lock", Tone::secondary, privateLine, Tone::secondary}},
        {"blocked", blocked, {"exclamationmark.circle.fill", Tone::over, "Add a topic first.", Tone::primary}},
        {"blocked, but working", blockedWhileWorking, {"lock", Tone::secondary, privateLine, Tone::secondary}},
        {"blocked, but rendering", blockedWhileRendering, {"lock", Tone::secondary, privateLine, Tone::secondary}},
        {"blocked, not yet ready", blockedBeforeReady, {"lock", Tone::secondary, privateLine, Tone::secondary}},
        {"flagged", flagged, {"exclamationmark.shield.fill", Tone::over, "Found 2 passwords.", Tone::primary}},
        {"flagged, no sentence",
         restingOn(Phase::flagged),
         {"exclamationmark.shield.fill", Tone::over, "Sensitive data found.", Tone::primary}},
        {"copied",
         restingOn(Phase::copied),
         {"checkmark.circle.fill", Tone::success, "Copied. Paste it into Claude.", Tone::primary}},
        {"not ready",
         restingOn(Phase::notReady),
         {"hourglass", Tone::over, "Still getting it ready. Press Return to try again.", Tone::primary}},
    };
    for (const Case& c : cases) {
        // The whole status is compared, both tones included, though a failure prints only the
        // symbol and the text.
        const QuickCopyFooter::Status status = QuickCopyFooter::status(c.in);
        EXPECT_EQ(status, c.status) << c.name << ": " << status.symbol << " / " << status.text;
    }
}

TEST(QuickCopyFooterTest, TheButtonOpensOstrelPastThePasteLimitOrWithAReason)
{
    struct Case {
        const char* name;
        int64_t tokens;
        bool ready;
        Phase phase;
        std::optional<std::string> reason;
        std::string title;
        std::string symbol;
    };
    // 100,000 × 0.92 = 92,000: exactly at the limit still copies.
    const Case cases[] = {
        {"fits", 1000, true, Phase::idle, std::nullopt, "Copy for Claude", "doc.on.doc"},
        {"at the limit", 92000, true, Phase::idle, std::nullopt, "Copy for Claude", "doc.on.doc"},
        {"past the limit", 92001, true, Phase::idle, std::nullopt, "Open in Ostrel", "arrow.up.forward.app"},
        {"past it, not yet ready", 92001, false, Phase::idle, std::nullopt, "Copy for Claude", "doc.on.doc"},
        {"past it, just copied", 92001, true, Phase::copied, std::nullopt, "Copied", "checkmark"},
        {"a reason", 1000, true, Phase::idle, "No topic.", "Open in Ostrel", "arrow.up.forward.app"},
        {"a reason while working", 1000, true, Phase::working, "No topic.", "Copy for Claude", "doc.on.doc"},
    };
    for (const Case& c : cases) {
        auto in = restingOn(c.phase);
        // The baseline always sets the meter, so it can be dereferenced here.
        in.meter->tokens = c.tokens;
        in.ready = c.ready;
        in.copyBlockReason = c.reason;
        EXPECT_EQ(QuickCopyFooter::heroTitle(in), c.title) << c.name;
        EXPECT_EQ(QuickCopyFooter::heroSymbol(in), c.symbol) << c.name;
    }
    auto empty = restingOn(Phase::idle);
    // 200,000 tokens are well past 92,000, but the message count is 0, so the button keeps its
    // copy title.
    empty.meter = TokenMeter{200000, 100000, "Claude", 0, 200000};
    EXPECT_EQ(QuickCopyFooter::heroTitle(empty), "Copy for Claude") << "no messages in the range: the gate decides";
}

}  // namespace
}  // namespace ostrel
