#include "app/page/FitSpeech.h"

namespace ostrel {

void FitSpeech::choseTarget()
{
    // A range chosen just before still waits for its result, which then speaks for both.
    if (waiting_ == Waiting::nothing)
        waiting_ = Waiting::now;
}

void FitSpeech::choseRange()
{
    waiting_ = Waiting::result;
}

void FitSpeech::resultArrived()
{
    if (waiting_ == Waiting::result)
        waiting_ = Waiting::settle;
}

void FitSpeech::conversationChanged()
{
    waiting_ = Waiting::nothing;
    heard_.reset();
}

std::optional<std::string> FitSpeech::shown(const std::string& sentence, bool rendering, bool verdict)
{
    if (rendering && waiting_ == Waiting::result)
        waiting_ = Waiting::settle;  // its result ends the render
    if (rendering || !verdict)
        return std::nullopt;
    std::optional<std::string> said;
    if (waiting_ == Waiting::now || waiting_ == Waiting::settle) {
        if (heard_ && *heard_ != sentence)
            said = sentence;
        waiting_ = Waiting::nothing;
    }
    heard_ = sentence;
    return said;
}

}  // namespace ostrel
