/*
 * Wraps another Settings object and announces each write made through it. Reads pass straight
 * through, while setters and remove first change the wrapped store and then emit changed with the
 * key. Only a reference is held, so the wrapped store must outlive this object, and a write made
 * directly on that store emits nothing.
 */
#include "app/shell/SettingsSignals.h"

namespace ostrel {

namespace {

QString keyText(std::string_view key)
{
    // The length is passed because a string_view need not end in a null character.
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

SettingsSignals::SettingsSignals(Settings& inner, QObject* parent) : QObject(parent), inner_(inner) {}

bool SettingsSignals::contains(std::string_view key) const
{
    return inner_.contains(key);
}

std::optional<std::string> SettingsSignals::string(std::string_view key) const
{
    return inner_.string(key);
}

std::optional<bool> SettingsSignals::boolean(std::string_view key) const
{
    return inner_.boolean(key);
}

std::optional<Settings::Data> SettingsSignals::data(std::string_view key) const
{
    return inner_.data(key);
}

void SettingsSignals::setString(std::string_view key, std::string_view value)
{
    // Written before the signal goes out, so a directly connected slot that reads the key back
    // finds the new value.
    inner_.setString(key, value);
    emit changed(keyText(key));
}

void SettingsSignals::setBoolean(std::string_view key, bool value)
{
    inner_.setBoolean(key, value);
    emit changed(keyText(key));
}

void SettingsSignals::setData(std::string_view key, const Data& value)
{
    inner_.setData(key, value);
    emit changed(keyText(key));
}

void SettingsSignals::remove(std::string_view key)
{
    // The signal carries the key alone, so a listener has to read the store to tell a removal from
    // a write.
    inner_.remove(key);
    emit changed(keyText(key));
}

}  // namespace ostrel
