#include "app/page/FitSpeech.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

const std::string fits = "Fits in one ChatGPT message.";
const std::string tooLong = "Too long to paste into ChatGPT.";
const std::string reading = "Reading messages…";
const std::string range = "Mar 5 to Jun 2, 2024. 120 messages.";

FitSpeech::Shown settled(const std::string& sentence)
{
    return {.sentence = sentence, .settled = true, .verdict = true, .fits = sentence.starts_with("Fits"), .range = range};
}

// The sentence on screen while the model's fit is not yet the answer to the choice: the old
// verdict under the new name, or the old verdict of the old range.
FitSpeech::Shown unsettled(const std::string& sentence)
{
    FitSpeech::Shown shown = settled(sentence);
    shown.settled = false;
    return shown;
}

// A page that has shown a verdict.
FitSpeech settledOn(const std::string& sentence)
{
    FitSpeech speech;
    EXPECT_EQ(speech.shown({.sentence = reading, .settled = false, .verdict = false}), std::nullopt);
    EXPECT_EQ(speech.shown(settled(sentence)), std::nullopt) << "opening a conversation says nothing";
    return speech;
}

}  // namespace

TEST(FitSpeech, AChoiceSpeaksTheSentenceOfItsSettledAnswerOnly)
{
    // Choosing Claude on a conversation too long for ChatGPT Free that fits Claude Max: the
    // name changes at once, the verdict only when the payload has been measured again.
    FitSpeech speech = settledOn(tooLong);
    speech.choseTarget();
    EXPECT_EQ(speech.shown(unsettled("Too long to paste into Claude.")), std::nullopt)
        << "the previous verdict with the new name is never spoken";
    EXPECT_EQ(speech.shown(settled("Fits in one Claude message.")), "Fits in one Claude message.");
    EXPECT_EQ(speech.shown(settled("Fits in one Claude message.")), std::nullopt) << "said once";

    // And back: the label's "Too long", never the "Fits" the old meter gives ChatGPT's name.
    speech.choseTarget();
    EXPECT_EQ(speech.shown(unsettled(fits)), std::nullopt);
    EXPECT_EQ(speech.shown(settled(tooLong)), tooLong);

    // A plan that turns "Too long" into "Fits": the same name, a new verdict.
    speech.choseTarget();
    EXPECT_EQ(speech.shown(unsettled(tooLong)), std::nullopt);
    EXPECT_EQ(speech.shown(settled(fits)), fits);

    // A range: the old result, then the render, then its result.
    speech.choseRange();
    EXPECT_EQ(speech.shown(unsettled(fits)), std::nullopt);
    EXPECT_EQ(speech.shown({.sentence = reading, .settled = false, .verdict = false}), std::nullopt);
    EXPECT_EQ(speech.shown(settled(tooLong)), tooLong);

    // The same verdict for the new choice says nothing; a later change that is no choice neither.
    speech.choseRange();
    EXPECT_EQ(speech.shown(settled(tooLong)), std::nullopt);
    EXPECT_EQ(speech.shown(settled("Type the topic for your prompt first.")), std::nullopt);
}

TEST(FitSpeech, TrimToFitSpeaksTheNewRangeWithItsFitOrThatItAlreadyFits)
{
    struct Case {
        const char* what;
        bool trimming;
        std::string shownAfter;
        std::string spoken;
    };
    const Case cases[] = {
        {"a new range", true, fits, range + " " + fits},
        {"a new range that still does not fit", true, tooLong, range + " " + tooLong},
        {"nothing to trim, and it fits", false, fits, "Already fits in one ChatGPT message."},
        {"nothing to trim, and it does not fit", false, tooLong, "Nothing to trim. " + tooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FitSpeech speech = settledOn(c.trimming ? tooLong : c.shownAfter);
        speech.askedTrim(c.trimming, settled(c.trimming ? tooLong : c.shownAfter));
        if (c.trimming)
            EXPECT_EQ(speech.shown(unsettled(tooLong)), std::nullopt) << "while the range is measured and rendered";
        EXPECT_EQ(speech.shown(settled(c.shownAfter)), c.spoken) << "also when the verdict is unchanged";
        EXPECT_EQ(speech.shown(settled(c.shownAfter)), std::nullopt) << "said once";
    }

    // The custom range a trim sets is a choice of range too: the trim speaks for both.
    FitSpeech speech = settledOn(tooLong);
    speech.askedTrim(true, settled(tooLong));
    speech.choseRange();
    EXPECT_EQ(speech.shown(settled(fits)), range + " " + fits);

    // A trim of a range that fits, which sets that range again, already fitted; one that sets
    // another range says so.
    speech.askedTrim(true, settled(fits));
    EXPECT_EQ(speech.shown(unsettled(fits)), std::nullopt);
    EXPECT_EQ(speech.shown(settled(fits)), "Already fits in one ChatGPT message.");
    speech.askedTrim(true, settled(fits));
    FitSpeech::Shown wider = settled(fits);
    wider.range = "Jan 5 to Jun 2, 2024. 300 messages.";
    EXPECT_EQ(speech.shown(wider), wider.range + " " + fits);
}

TEST(FitSpeech, NothingCarriesOverToAnotherConversation)
{
    FitSpeech speech = settledOn(tooLong);
    speech.choseRange();
    speech.conversationChanged();
    EXPECT_EQ(speech.shown({.sentence = reading, .settled = false, .verdict = false}), std::nullopt);
    EXPECT_EQ(speech.shown(settled(fits)), std::nullopt) << "the new conversation's first verdict";

    // A choice before any verdict was shown has nothing to differ from.
    FitSpeech fresh;
    fresh.choseTarget();
    EXPECT_EQ(fresh.shown(settled(fits)), std::nullopt);
    // "Reading messages…" is never spoken and keeps a choice waiting, settled or not.
    FitSpeech waiting = settledOn(tooLong);
    waiting.choseRange();
    EXPECT_EQ(waiting.shown({.sentence = reading, .settled = true, .verdict = false}), std::nullopt);
    EXPECT_EQ(waiting.shown(settled(fits)), fits);
}
