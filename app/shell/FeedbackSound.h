#pragma once

// The model's drip, played through the kit's Feedback so that the user's and the
// desktop's sound switches hold for every drip.

#include "app/platform/Sound.h"

namespace ostrel {

class Feedback;

class FeedbackSound final : public Sound {
public:
    explicit FeedbackSound(Feedback& feedback) : feedback_(feedback) {}
    void playDrip() override;

private:
    Feedback& feedback_;
};

}  // namespace ostrel
