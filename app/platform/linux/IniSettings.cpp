#include "app/platform/linux/IniSettings.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdlib>

namespace ostrel {
namespace {

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

std::filesystem::path IniSettings::defaultFile()
{
    std::filesystem::path base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && std::filesystem::path(config).is_absolute())
        base = config;
    else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr ? home : "/") / ".config";
    }
    return base / "org.ostrel.Ostrel" / "Ostrel.conf";
}

IniSettings::IniSettings() : IniSettings(defaultFile()) {}

IniSettings::IniSettings(const std::filesystem::path& file)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat))
{
}

std::filesystem::path IniSettings::file() const
{
    return settings_->fileName().toStdString();
}

bool IniSettings::contains(std::string_view key) const
{
    const std::lock_guard lock(mutex_);
    return settings_->contains(keyText(key));
}

std::optional<std::string> IniSettings::string(std::string_view key) const
{
    const std::lock_guard lock(mutex_);
    const QVariant value = settings_->value(keyText(key));
    // The INI format keeps no types: a text is whatever reads back as one.
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString().toStdString();
}

std::optional<bool> IniSettings::boolean(std::string_view key) const
{
    const std::optional<std::string> text = string(key);
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return std::nullopt;
}

std::optional<Settings::Data> IniSettings::data(std::string_view key) const
{
    const std::lock_guard lock(mutex_);
    const QVariant value = settings_->value(keyText(key));
    if (!value.isValid() || value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    return Data(bytes.begin(), bytes.end());
}

void IniSettings::setString(std::string_view key, std::string_view value)
{
    const std::lock_guard lock(mutex_);
    settings_->setValue(keyText(key), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    settings_->sync();
}

void IniSettings::setBoolean(std::string_view key, bool value)
{
    setString(key, value ? "true" : "false");
}

void IniSettings::setData(std::string_view key, const Data& value)
{
    const std::lock_guard lock(mutex_);
    settings_->setValue(keyText(key),
                        QByteArray(reinterpret_cast<const char*>(value.data()), static_cast<qsizetype>(value.size())));
    settings_->sync();
}

void IniSettings::remove(std::string_view key)
{
    const std::lock_guard lock(mutex_);
    settings_->remove(keyText(key));
    settings_->sync();
}

}  // namespace ostrel
