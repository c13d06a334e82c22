/*
 * Passes each drip request on to the Feedback object it holds.
 */
#include "app/shell/FeedbackSound.h"

#include "app/style/Feedback.h"

namespace ostrel {

void FeedbackSound::playDrip()
{
    feedback_.playDrip();
}

}  // namespace ostrel
