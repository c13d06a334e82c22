#pragma once

// When the fit sentence is spoken to screen readers: after the user picks another range, AI
// or plan, the sentence that answers the choice, once the model says the fit on the page is
// the one for it (never the previous verdict under the new AI's name); only a sentence that
// differs from the one heard before the choice is spoken. After Trim to Fit, the new range
// with its fit, or, when there was nothing to trim (or the range that fitted came back), that
// it already fits. Nothing carries
// over to another conversation. Display-free.

#include <optional>
#include <string>

namespace ostrel {

class FitSpeech {
public:
    // What the page shows now.
    struct Shown {
        std::string sentence;
        // The model's fit answers the choices as they are now (no render, trim or
        // re-measuring under way).
        bool settled = false;
        // The answer is a verdict, not "Reading messages…".
        bool verdict = false;
        // The answer is that it fits.
        bool fits = false;
        // The rendered range and its count ("Mar 5 to Jun 2, 2024. 120 messages."); empty
        // when there is none.
        std::string range;
    };

    // Another AI or plan was chosen, or another range.
    void choseTarget();
    void choseRange();
    // Trim to Fit was asked for while the page showed `before`: `trimming` when it sets a
    // range, false when there was nothing to trim. A range that fits and comes back the
    // same already fitted.
    void askedTrim(bool trimming, const Shown& before);
    // Another conversation is on the page: a choice made for the last one says nothing.
    void conversationChanged();
    // What to say, if anything, for what the page shows now.
    std::optional<std::string> shown(const Shown& now);

private:
    enum class Waiting { nothing, choice, trim, nothingToTrim };
    Waiting waiting_ = Waiting::nothing;
    std::optional<std::string> heard_;
    // The range that fitted when the trim was asked for.
    std::optional<std::string> fittingBeforeTrim_;
};

}  // namespace ostrel
