#include "app/support/AnimationClock.h"

#include <QCoreApplication>

namespace ostrel::test {

AnimationClock::AnimationClock()
{
    install();
}

AnimationClock::~AnimationClock()
{
    uninstall();
}

void AnimationClock::advance(qint64 ms)
{
    // Qt starts newly started animations in two queued steps (their timer, then the clock's).
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    advanceAnimation();
    elapsed_ += ms;
    advanceAnimation();
}

}  // namespace ostrel::test
