#include "app/page/FitSpeech.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

const std::string fits = "Fits in one ChatGPT message.";
const std::string tooLong = "Too long to paste into ChatGPT.";
const std::string reading = "Reading messages…";

// A page that has shown a verdict.
FitSpeech settledOn(const std::string& sentence)
{
    FitSpeech speech;
    EXPECT_EQ(speech.shown(reading, false, false), std::nullopt);
    EXPECT_EQ(speech.shown(sentence, false, true), std::nullopt) << "opening a conversation says nothing";
    return speech;
}

}  // namespace

TEST(FitSpeech, ANewRangeSpeaksTheSentenceOfItsResult)
{
    // The range changes (the old meter is still shown), its render runs, its result comes.
    FitSpeech speech = settledOn(tooLong);
    speech.choseRange();
    EXPECT_EQ(speech.shown(tooLong, false, true), std::nullopt) << "before the render, the old result";
    EXPECT_EQ(speech.shown(tooLong, true, true), std::nullopt) << "while it renders";
    speech.resultArrived();
    EXPECT_EQ(speech.shown(fits, false, true), fits);
    EXPECT_EQ(speech.shown(fits, false, true), std::nullopt) << "said once";

    // A result answered at once, with no render in between.
    speech.choseRange();
    speech.resultArrived();
    EXPECT_EQ(speech.shown(tooLong, false, true), tooLong);

    // The same verdict for the new range says nothing; a later change that is no choice neither.
    speech.choseRange();
    EXPECT_EQ(speech.shown(tooLong, true, true), std::nullopt);
    speech.resultArrived();
    EXPECT_EQ(speech.shown(tooLong, false, true), std::nullopt);
    EXPECT_EQ(speech.shown("Type the topic for your prompt first.", false, true), std::nullopt);
}

TEST(FitSpeech, AnotherAIOrPlanSpeaksTheSentenceAtOnce)
{
    FitSpeech speech = settledOn(fits);
    speech.choseTarget();
    EXPECT_EQ(speech.shown("Too long to paste into Gemini.", false, true), "Too long to paste into Gemini.");
    speech.choseTarget();
    EXPECT_EQ(speech.shown("Too long to paste into Gemini.", false, true), std::nullopt) << "unchanged";
    // The AI and then its plan, one after the other: each new sentence is offered.
    speech.choseTarget();
    EXPECT_EQ(speech.shown("Too long to paste into Claude.", false, true), "Too long to paste into Claude.");
    speech.choseTarget();
    EXPECT_EQ(speech.shown("Fits in one Claude message.", false, true), "Fits in one Claude message.");
}

TEST(FitSpeech, NothingCarriesOverToAnotherConversation)
{
    FitSpeech speech = settledOn(tooLong);
    speech.choseRange();
    speech.conversationChanged();
    EXPECT_EQ(speech.shown(reading, false, false), std::nullopt);
    speech.resultArrived();
    EXPECT_EQ(speech.shown(fits, false, true), std::nullopt) << "the new conversation's first verdict";

    // A choice before any verdict was shown has nothing to differ from.
    FitSpeech fresh;
    fresh.choseTarget();
    EXPECT_EQ(fresh.shown(fits, false, true), std::nullopt);
    // "Reading messages…" is never spoken and keeps a choice waiting.
    FitSpeech waiting = settledOn(tooLong);
    waiting.choseRange();
    waiting.resultArrived();
    EXPECT_EQ(waiting.shown(reading, false, false), std::nullopt);
    EXPECT_EQ(waiting.shown(fits, false, true), fits);
}
