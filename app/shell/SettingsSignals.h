#pragma once

// The user's settings with a signal on every write, so that a window can follow a value
// that someone else stores (the Settings window follows "prefs.selectedTab"). Reads and
// writes go to the settings it wraps.

#include "ostrelkit/platform/Settings.h"

#include <QObject>
#include <QString>

namespace ostrel {

class SettingsSignals final : public QObject, public Settings {
    Q_OBJECT
public:
    explicit SettingsSignals(Settings& inner, QObject* parent = nullptr);

    bool contains(std::string_view key) const override;
    std::optional<std::string> string(std::string_view key) const override;
    std::optional<bool> boolean(std::string_view key) const override;
    std::optional<Data> data(std::string_view key) const override;

    void setString(std::string_view key, std::string_view value) override;
    void setBoolean(std::string_view key, bool value) override;
    void setData(std::string_view key, const Data& value) override;
    void remove(std::string_view key) override;

signals:
    // A value was written or removed (also an equal one).
    void changed(const QString& key);

private:
    Settings& inner_;
};

}  // namespace ostrel
