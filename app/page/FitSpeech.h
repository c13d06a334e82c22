#pragma once

// When the fit sentence is spoken to screen readers: after the user picks another AI or plan,
// the sentence that follows at once; after another range, the one that follows its new
// result. Only a sentence that differs from the one shown before the choice is spoken, and
// nothing carries over to another conversation. Display-free.

#include <optional>
#include <string>

namespace ostrel {

class FitSpeech {
public:
    // Another AI or plan was chosen: the payload is measured again at once.
    void choseTarget();
    // Another range was chosen: its sentence comes with the new render's result.
    void choseRange();
    // A new result (meter) came.
    void resultArrived();
    // Another conversation is on the page: a choice made for the last one says nothing.
    void conversationChanged();
    // The sentence on screen now, whether a render runs and whether the answer is a verdict
    // (not "Reading messages…"); what to say, if anything.
    std::optional<std::string> shown(const std::string& sentence, bool rendering, bool verdict);

private:
    enum class Waiting { nothing, now, result, settle };
    Waiting waiting_ = Waiting::nothing;
    std::optional<std::string> heard_;
};

}  // namespace ostrel
