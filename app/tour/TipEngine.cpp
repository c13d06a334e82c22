/*
 * Keeps tip state in a borrowed settings store and decides from it whether a tip may show. Tip
 * definitions and the tip now showing live in memory, while parameters, counts and the last
 * display time go through the settings. Until configure() supplies the settings, reads give false
 * or zero and writes do nothing. A caller asks shouldDisplay(), then reports with markDisplayed(),
 * which later answers depend on.
 */
#include "app/tour/TipEngine.h"

#include "ostrelkit/base/IsoDate.h"

#include <QDateTime>

#include <charconv>

namespace ostrel {

namespace {

std::string key(const char* kind, const QString& id, const char* field = nullptr)
{
    // With a field, as in key("event", "x", "donations"), this gives
    // "tips.engine.event.x.donations"; without one the name ends at the id.
    std::string out = std::string("tips.engine.") + kind + "." + id.toStdString();
    if (field != nullptr)
        out += std::string(".") + field;
    return out;
}

constexpr const char* lastDisplayKey = "tips.engine.lastDisplay";

}  // namespace

TipEngine::TipEngine(QObject* parent) : QObject(parent) {}

bool TipEngine::configure(Settings& settings)
{
    if (settings_ != nullptr)
        return false;
    settings_ = &settings;
    emit changed();
    return true;
}

// Matches by address, so releasing some other settings object leaves the engine running.
// Definitions stay for the next configure().
void TipEngine::release(const Settings& settings)
{
    if (settings_ == &settings) {
        settings_ = nullptr;
        showing_.clear();
    }
}

void TipEngine::define(Tip tip)
{
    const QString id = tip.id;
    tips_[id] = std::move(tip);
}

int TipEngine::integer(const std::string& name) const
{
    if (settings_ == nullptr)
        return 0;
    const std::optional<std::string> text = settings_->string(name);
    if (!text)
        return 0;
    int value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be a non-negative int: "3" gives 3, while "3x", "-2" or an overflowing
    // number counts as 0.
    if (error != std::errc() || end != text->data() + text->size() || value < 0)
        return 0;
    return value;
}

void TipEngine::setInteger(const std::string& name, int value)
{
    if (settings_ != nullptr)
        settings_->setString(name, std::to_string(value));
}

bool TipEngine::parameter(const QString& id) const
{
    return settings_ != nullptr && settings_->boolean(key("parameter", id)).value_or(false);
}

void TipEngine::setParameter(const QString& id, bool value)
{
    // An absent value differs from false, so a first set to false is still stored and signalled.
    if (settings_ == nullptr || (settings_->boolean(key("parameter", id)) == value))
        return;
    settings_->setBoolean(key("parameter", id), value);
    emit changed();
}

int TipEngine::donations(const QString& event) const
{
    return integer(key("event", event, "donations"));
}

void TipEngine::donate(const QString& event)
{
    if (settings_ == nullptr)
        return;
    setInteger(key("event", event, "donations"), donations(event) + 1);
    emit changed();
}

bool TipEngine::shouldDisplay(const QString& tip, Date now) const
{
    const auto found = tips_.find(tip);
    if (settings_ == nullptr || found == tips_.end() || invalidated(tip))
        return false;
    if (found->second.rules && !found->second.rules(*this))
        return false;
    // Must precede the count and day checks: with a maximum of 1, markDisplayed() has already
    // raised the count to 1 and taken today, which would refuse the tip on screen.
    if (showing_ == tip)
        return true;
    if (!showing_.isEmpty() || displayCount(tip) >= found->second.maxDisplayCount)
        return false;
    if (const std::optional<std::string> last = settings_->string(lastDisplayKey))
        if (const std::optional<Date> day = parseIsoDate(*last); day && sameLocalDay(*day, now))
            return false;
    return true;
}

void TipEngine::markDisplayed(const QString& tip, Date now)
{
    // A tip already showing is not counted twice when its card is rebuilt.
    if (settings_ == nullptr || showing_ == tip)
        return;
    showing_ = tip;
    setInteger(key("tip", tip, "displays"), displayCount(tip) + 1);
    settings_->setString(lastDisplayKey, isoDateText(now));
}

void TipEngine::invalidate(const QString& tip)
{
    if (settings_ == nullptr)
        return;
    // Cleared before changed() goes out, so slots that query the engine no longer find this tip
    // showing.
    if (showing_ == tip)
        showing_.clear();
    if (invalidated(tip))
        return;
    settings_->setBoolean(key("tip", tip, "invalidated"), true);
    emit changed();
}

bool TipEngine::invalidated(const QString& tip) const
{
    return settings_ != nullptr && settings_->boolean(key("tip", tip, "invalidated")).value_or(false);
}

int TipEngine::displayCount(const QString& tip) const
{
    return integer(key("tip", tip, "displays"));
}

void TipEngine::setHidden(const QString& tip)
{
    if (showing_ == tip)
        showing_.clear();
}

bool TipEngine::sameLocalDay(Date a, Date b)
{
    // Calendar days are compared, not elapsed time: 23:30 and 00:30 an hour later differ.
    const auto local = [](Date date) {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.unixSeconds * 1000.0)).toLocalTime().date();
    };
    return local(a) == local(b);
}

}  // namespace ostrel
