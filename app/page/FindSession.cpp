/*
 * Keeps the find bar's state and announces changes through Qt signals: the setters compare before
 * they store, while the request counters rise and signal even for a repeat.
 */
#include "app/page/FindSession.h"

namespace ostrel {

namespace {

template <class Value>
bool store(Value& field, Value value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

}  // namespace

void FindSession::setIsOpen(bool value)
{
    if (store(isOpen_, value))
        emit isOpenChanged();
}

void FindSession::setQuery(std::string value)
{
    if (store(query_, std::move(value)))
        emit queryChanged();
}

void FindSession::setAnchor(std::optional<int64_t> value)
{
    if (store(anchor_, value))
        emit anchorChanged();
}

void FindSession::setStepForward(bool value)
{
    if (store(stepForward_, value))
        emit stepForwardChanged();
}

void FindSession::open()
{
    // Set before the bar opens, because it has no signal of its own: a slot run directly by
    // isOpenChanged already reads the right value.
    wantsKeyboard_ = true;
    setIsOpen(true);
    ++focusRequest_;
    emit focusRequestChanged();
}

void FindSession::show()
{
    if (isOpen_)
        return;
    wantsKeyboard_ = false;
    setIsOpen(true);
}

void FindSession::step(bool forward)
{
    setStepForward(forward);
    ++stepRequest_;
    emit stepRequestChanged();
}

void FindSession::use(const std::string& text, int64_t at)
{
    // The anchor goes in before either signal below, so a directly connected slot finds the new
    // position.
    setAnchor(at);
    if (query_ == text) {
        ++searchRequest_;
        emit searchRequestChanged();
        return;
    }
    setQuery(text);
}

}  // namespace ostrel
