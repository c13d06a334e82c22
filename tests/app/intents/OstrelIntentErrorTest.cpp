/*
 * Pins how an intent error is chosen and what sentence it shows. One test maps a model phase to an
 * error or to none, one compares the full user-facing sentences, and one derives the error for a
 * copy that cannot go ahead. Each walks a hand-written table, so a new phase, kind or route stays
 * unchecked until a row is added for it.
 */
#include "app/intents/OstrelIntentError.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using Kind = OstrelIntentError::Kind;

// Two different phases may share one error: noDatabase and empty both give noConversations,
// unsupported and failed both give cannotRead. The ready phase is the one row without an error,
// which is how a caller learns that the list can be used.
TEST(OstrelIntentErrorTest, EachPhaseThatCannotListStandsForItsError)
{
    struct Case {
        ModelPhase phase;
        std::optional<Kind> error;
    };
    const std::vector<Case> cases{
        {ModelPhase::checking(), Kind::appNotReady},
        {ModelPhase::of(ModelPhase::Kind::needsAccess), Kind::needsFullDiskAccess},
        {ModelPhase::of(ModelPhase::Kind::loadingConversations), Kind::appNotReady},
        {ModelPhase::of(ModelPhase::Kind::ready), std::nullopt},
        {ModelPhase::of(ModelPhase::Kind::noDatabase), Kind::noConversations},
        {ModelPhase::of(ModelPhase::Kind::empty), Kind::noConversations},
        {ModelPhase::downloading(5000), Kind::stillSyncing},
        {ModelPhase::unsupported({}), Kind::cannotRead},
        {ModelPhase::failed("disk I/O error"), Kind::cannotRead},
    };
    for (const Case& c : cases) {
        const std::optional<OstrelIntentError> error = OstrelIntentError::forPhase(c.phase);
        EXPECT_EQ(error.has_value(), c.error.has_value()) << c.phase.text();
        // EXPECT_EQ lets the test run on after a failure, so both optionals are tested again
        // before they are dereferenced. When only one holds a value, the line above has already
        // reported it.
        if (error && c.error) {
            EXPECT_EQ(error->kind, *c.error) << c.phase.text();
        }
    }
}

TEST(OstrelIntentErrorTest, TheSentencesSayWhatToDoOnThisComputer)
{
    struct Case {
        OstrelIntentError error;
        std::string message;
    };
    // Whole sentences are compared, so any change of wording must be made here too. The count
    // picks singular or plural (1 item looks, 4 items look), and the route picks the advice: only
    // overNoPrompt proposes saving a file, while overCapacity rules a file out. The text given to
    // clipboardMissed comes back unchanged.
    const std::vector<Case> cases{
        {OstrelIntentError::sensitive(1),
         "Ostrel found 1 item that looks sensitive. Open Ostrel to review it before you copy."},
        {OstrelIntentError::sensitive(4),
         "Ostrel found 4 items that look sensitive. Open Ostrel to review them before you copy."},
        {OstrelIntentError::tooLong(PayloadRoute::overNoPrompt, "Claude"),
         "This conversation is too long to paste into Claude. Pick a shorter range, or open Ostrel to save it as a "
         "file and upload it."},
        {OstrelIntentError::tooLong(PayloadRoute::overHolisticNarrow, "Claude"),
         "This conversation is too long for Claude to read all at once. Pick a shorter range."},
        {OstrelIntentError::tooLong(PayloadRoute::overCapacity, "Gemini"),
         "This conversation is too long for Gemini, even as a file. Pick a shorter range."},
        {OstrelIntentError::of(Kind::appNotReady), "Ostrel is still starting. Try again in a moment."},
        {OstrelIntentError::of(Kind::needsFullDiskAccess),
         "Ostrel needs access to chat.db to read your messages. Open Ostrel to allow it."},
        {OstrelIntentError::of(Kind::noConversations), "Ostrel found no conversations on this computer."},
        {OstrelIntentError::of(Kind::stillPreparing), "Ostrel is still getting it ready. Try again."},
        {OstrelIntentError::clipboardMissed("Not copied."), "Not copied."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error.message(), c.message);
}

TEST(OstrelIntentErrorTest, ABlockedCopyIsToldFromTopicRangeAndRoute)
{
    Prompt holistic;
    holistic.id = "tone";
    holistic.kind = PromptKind::holistic;
    // Copied from the holistic prompt so that the two differ in kind alone; a different route can
    // then come only from the kind.
    Prompt needle = holistic;
    needle.kind = PromptKind::needle;
    // 1,000 tokens over a 500-token plan: too long to paste, within the AI's context.
    const TokenMeter over{.tokens = 1000, .window = 500, .targetLabel = "Claude", .messageCount = 40, .apiWindow = 200000};
    // 1,000 tokens exceed both the 500-token window and the 800-token apiWindow, so this meter
    // must give overCapacity where the one above gives a route that depends on the prompt.
    const TokenMeter beyond{.tokens = 1000, .window = 500, .targetLabel = "Claude", .messageCount = 40, .apiWindow = 800};
    const TokenMeter empty{.tokens = 0, .window = 500, .targetLabel = "Claude", .messageCount = 0, .apiWindow = 200000};
    struct Case {
        const char* name;
        bool fillInReady;
        std::optional<TokenMeter> meter;
        std::optional<Prompt> prompt;
        OstrelIntentError expected;
    };
    // The rows also fix which reason wins. A missing topic is reported although the meter is over
    // its window as well, and a meter beyond the context gives overCapacity even with a holistic
    // prompt, which would otherwise give overHolisticNarrow.
    const std::vector<Case> cases{
        {"topic missing", false, over, holistic, OstrelIntentError::of(Kind::needsTopic)},
        {"no meter", true, std::nullopt, std::nullopt, OstrelIntentError::of(Kind::emptyRange)},
        {"no messages", true, empty, std::nullopt, OstrelIntentError::of(Kind::emptyRange)},
        {"no prompt", true, over, std::nullopt, OstrelIntentError::tooLong(PayloadRoute::overNoPrompt, "Claude")},
        {"whole-conversation prompt", true, over, holistic,
         OstrelIntentError::tooLong(PayloadRoute::overHolisticNarrow, "Claude")},
        {"looking for one thing", true, over, needle,
         OstrelIntentError::tooLong(PayloadRoute::overNeedleUpload, "Claude")},
        {"beyond the context", true, beyond, holistic, OstrelIntentError::tooLong(PayloadRoute::overCapacity, "Claude")},
    };
    for (const Case& c : cases) {
        const OstrelIntentError error = OstrelIntentError::forBlockedCopy(c.fillInReady, c.meter, c.prompt, "Claude");
        EXPECT_EQ(error, c.expected) << c.name << ": " << error.message();
    }
}

}  // namespace
}  // namespace ostrel::test
