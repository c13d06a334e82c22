#include "app/page/FitSpeech.h"

namespace ostrel {

namespace {

// "Fits in one Claude message." as the second half of "Already fits in one Claude message."
std::string lowerFirst(std::string sentence)
{
    if (!sentence.empty() && sentence.front() >= 'A' && sentence.front() <= 'Z')
        sentence.front() = static_cast<char>(sentence.front() - 'A' + 'a');
    return sentence;
}

}  // namespace

void FitSpeech::choseTarget()
{
    // A trim asked for just before still waits for its range, which then speaks for both.
    if (waiting_ == Waiting::nothing)
        waiting_ = Waiting::choice;
}

void FitSpeech::choseRange()
{
    choseTarget();
}

void FitSpeech::askedTrim(bool trimming, const Shown& before)
{
    waiting_ = trimming ? Waiting::trim : Waiting::nothingToTrim;
    fittingBeforeTrim_.reset();
    if (before.settled && before.verdict && before.fits && !before.range.empty())
        fittingBeforeTrim_ = before.range;
}

void FitSpeech::conversationChanged()
{
    waiting_ = Waiting::nothing;
    heard_.reset();
}

std::optional<std::string> FitSpeech::shown(const Shown& now)
{
    // A verdict the model has not settled may pair the new choice with the old answer.
    if (!now.settled || !now.verdict)
        return std::nullopt;
    std::optional<std::string> said;
    switch (waiting_) {
    case Waiting::nothing: break;
    case Waiting::choice:
        if (heard_ && *heard_ != now.sentence)
            said = now.sentence;
        break;
    case Waiting::trim:
        if (!(now.fits && fittingBeforeTrim_ == now.range)) {
            said = now.range.empty() ? now.sentence : now.range + " " + now.sentence;
            break;
        }
        [[fallthrough]];
    case Waiting::nothingToTrim:
        said = now.fits ? "Already " + lowerFirst(now.sentence) : "Nothing to trim. " + now.sentence;
        break;
    }
    waiting_ = Waiting::nothing;
    heard_ = now.sentence;
    return said;
}

}  // namespace ostrel
