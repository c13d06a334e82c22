#pragma once

// The user's settings in an INI file ($XDG_CONFIG_HOME/org.ostrel.Ostrel/Ostrel.conf):
// booleans as true/false, texts as written, data as bytes. Guarded by one mutex and
// written to disk on every change, so that a crash loses nothing.

#include "ostrelkit/platform/Settings.h"

#include <QSettings>

#include <filesystem>
#include <memory>
#include <mutex>

namespace ostrel {

class IniSettings final : public Settings {
public:
    // The user's file under $XDG_CONFIG_HOME (else ~/.config).
    IniSettings();
    explicit IniSettings(const std::filesystem::path& file);

    static std::filesystem::path defaultFile();
    std::filesystem::path file() const;

    bool contains(std::string_view key) const override;
    std::optional<std::string> string(std::string_view key) const override;
    std::optional<bool> boolean(std::string_view key) const override;
    std::optional<Data> data(std::string_view key) const override;

    void setString(std::string_view key, std::string_view value) override;
    void setBoolean(std::string_view key, bool value) override;
    void setData(std::string_view key, const Data& value) override;
    void remove(std::string_view key) override;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace ostrel
