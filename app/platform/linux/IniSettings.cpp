/*
 * Keeps the settings as a map in memory and has a background thread carry changes to disk. Getters
 * copy a value out of the map under `mutex_`; setters and `remove` go through `change`, which
 * edits the map, raises `dirty_` and wakes the writer. The writer copies the whole map and drops
 * the lock while it writes, so callers wait for the disk only in `flush` or the destructor.
 */
#include "app/platform/linux/IniSettings.h"

#include "ostrelkit/platform/WholeFile.h"

#include <QByteArray>

#include <cstdlib>

namespace ostrel {
namespace {

// The key as QSettings keeps it: slashes for backslashes, no empty sections, none at the
// ends; so that a key reads back from memory as it would from the file.
QString keyText(std::string_view key)
{
    QString text = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // One pass only shortens a run of slashes, hence the loop: `a///b` becomes `a//b`, then `a/b`.
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

}  // namespace

std::filesystem::path IniSettings::defaultFile()
{
    std::filesystem::path base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over as if it were unset; with no HOME either, the base
    // is `/.config`.
    if (config != nullptr && std::filesystem::path(config).is_absolute())
        base = config;
    else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr ? home : "/") / ".config";
    }
    return base / "org.ostrel.Ostrel" / "Ostrel.conf";
}

IniSettings::IniSettings() : IniSettings(defaultFile()) {}

IniSettings::IniSettings(const std::filesystem::path& file, Reader reader, uint64_t sizeLimit)
    : file_(file), sizeLimit_(sizeLimit)
{
    // Fills `values_` and `unusable_` without the lock, so it has to finish before the writer
    // starts.
    start_ = load(reader ? reader : Reader(&WholeFile::read));
    writer_ = std::thread([this] { write(); });
}

IniSettings::~IniSettings()
{
    {
        // Set under the mutex, the flag cannot slip in between the writer's check and its wait;
        // that would lose the wake-up and leave `join` hanging.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

std::optional<QVariant> IniSettings::value(std::string_view key) const
{
    const std::lock_guard lock(mutex_);
    const auto found = values_.find(keyText(key));
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

bool IniSettings::contains(std::string_view key) const
{
    return value(key).has_value();
}

std::optional<std::string> IniSettings::string(std::string_view key) const
{
    const std::optional<QVariant> found = value(key);
    // The INI format keeps no types: a text is whatever reads back as one.
    if (!found || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString().toStdString();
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
    const std::optional<QVariant> found = value(key);
    if (!found || found->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QByteArray bytes = found->toByteArray();
    return Data(bytes.begin(), bytes.end());
}

void IniSettings::setString(std::string_view key, std::string_view value)
{
    change(keyText(key), QVariant(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()))));
}

void IniSettings::setBoolean(std::string_view key, bool value)
{
    // Stored as text because `boolean` reads through `string`, which turns down a value of any
    // other type.
    setString(key, value ? "true" : "false");
}

void IniSettings::setData(std::string_view key, const Data& value)
{
    change(keyText(key),
           QVariant(QByteArray(reinterpret_cast<const char*>(value.data()), static_cast<qsizetype>(value.size()))));
}

void IniSettings::remove(std::string_view key)
{
    change(keyText(key), std::nullopt);
}

void IniSettings::change(const QString& key, std::optional<QVariant> value)
{
    {
        const std::lock_guard lock(mutex_);
        if (value)
            values_.insert_or_assign(key, std::move(*value));
        else
            values_.erase(key);
        dirty_ = true;
    }
    // Callers of `flush` wait on the same condition, so waking a single thread could pick one of
    // them and leave the writer asleep.
    changed_.notify_all();
}

void IniSettings::flush()
{
    std::unique_lock lock(mutex_);
    // `dirty_` alone is not enough: the writer clears it on taking its copy, before anything
    // reaches the disk.
    changed_.wait(lock, [this] { return !dirty_ && !writing_; });
}

void IniSettings::write()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return dirty_ || stopping_; });
        // Stopping, the changes still waiting are written first.
        if (!dirty_)
            return;
        // The values as they stand; the ones changed meanwhile go out with the next write.
        const Values values = values_;
        dirty_ = false;
        writing_ = true;
        lock.unlock();
        // Needs no lock, as `unusable_` is settled before this thread starts. A skipped write
        // still clears `writing_` below, so `flush` returns.
        if (!unusable_)
            writeFile(values);
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

}  // namespace ostrel
