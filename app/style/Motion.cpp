/*
 * Holds the animation presets and the application-wide switches, and joins them in forChange(),
 * which turns a preset into the animation a change should really use. Presets and switches are
 * statics inside functions, made at first use, so the order in which files are initialised does
 * not matter. after() delays a call by means of an animation, not a timer.
 */
#include "app/style/Motion.h"

#include <QVariantAnimation>

#include <cmath>

namespace ostrel {

namespace {

struct Switches {
    bool reduceMotion = false;
    bool instant = false;
    std::function<bool()> keyEventProbe;
};

Switches& switches()
{
    static Switches state;
    return state;
}

}  // namespace

const Animation& Motion::snap()
{
    static const Animation animation = Animation::spring(0.24, 1.0);
    return animation;
}

const Animation& Motion::settle()
{
    static const Animation animation = Animation::spring(0.38, 1.0);
    return animation;
}

const Animation& Motion::drop()
{
    static const Animation animation = Animation::spring(0.42, 0.72);
    return animation;
}

const Animation& Motion::scene()
{
    static const Animation animation = Animation::spring(0.62, 0.9);
    return animation;
}

const Animation& Motion::glide()
{
    static const Animation animation = Animation::spring(0.45, 0.85);
    return animation;
}

const Animation& Motion::fade()
{
    static const Animation animation = Animation::curve(0.23, 1, 0.32, 1, 0.16);
    return animation;
}

const Animation& Motion::reduced()
{
    static const Animation animation = Animation::curve(0.42, 0, 0.58, 1, 0.2);
    return animation;
}

bool Motion::reduceMotion()
{
    return switches().reduceMotion;
}

void Motion::setReduceMotion(bool on)
{
    switches().reduceMotion = on;
}

void Motion::setKeyEventProbe(std::function<bool()> probe)
{
    switches().keyEventProbe = std::move(probe);
}

bool Motion::keyEventInDispatch()
{
    // Without a probe the answer is no; the first test also keeps an empty function from being
    // called, which would throw.
    return switches().keyEventProbe && switches().keyEventProbe();
}

void Motion::setInstant(bool instant)
{
    switches().instant = instant;
}

bool Motion::instant()
{
    return switches().instant;
}

std::optional<Animation> Motion::forChange(const Animation& preset)
{
    // Asked before Reduce Motion, so that a key press under it gets no animation at all and not
    // the reduced one. MotionValue::moveTo() takes the empty result as a jump to the target.
    if (instant() || keyEventInDispatch())
        return std::nullopt;
    if (reduceMotion())
        return reduced();
    return preset;
}

void Motion::after(QObject* owner, double seconds, std::function<void()> then)
{
    // Not a QPauseAnimation: Qt times a pause that runs alone with a timer of its own.
    auto* wait = new QVariantAnimation(owner);
    wait->setStartValue(0.0);
    wait->setEndValue(1.0);
    // Whole milliseconds, rounded: 0.25 becomes 250, and a negative wait becomes 0. The instant
    // switch is not asked, so a wait keeps its length under it.
    wait->setDuration(static_cast<int>(std::lround(std::max(0.0, seconds) * 1000)));
    // `owner` is both the parent of the wait and the context of the connection, so its destruction
    // ends the wait and drops the call.
    QObject::connect(wait, &QAbstractAnimation::finished, owner, std::move(then));
    // The wait deletes itself once it has run, so callers have nothing to keep or free.
    wait->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace ostrel
