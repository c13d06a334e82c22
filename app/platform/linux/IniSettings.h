#pragma once

// The user's settings in an INI file ($XDG_CONFIG_HOME/org.ostrel.Ostrel/Ostrel.conf):
// booleans as true/false, texts as written, data as bytes.

#include "ostrelkit/platform/Settings.h"

#include <QString>
#include <QVariant>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ostrel {

// The file is read once; reads are answered from memory and never wait for the disk. Every
// change is written by a thread of the settings' own, in order, the changes that gathered
// while it wrote going out together, each write a whole new file put in place by a rename.
// Every change is in the file once `flush` returns, and when the settings go. A file that
// is there but cannot be read as settings (not a regular file, the size limit or more, not
// readable) is neither read nor written: the settings start from their defaults and stay in
// memory, so that nothing of the user's is written over.
class IniSettings final : public Settings {
public:
    // The user's file under $XDG_CONFIG_HOME (else ~/.config).
    IniSettings();
    explicit IniSettings(const std::filesystem::path& file);
    ~IniSettings() override;
    IniSettings(const IniSettings&) = delete;
    IniSettings& operator=(const IniSettings&) = delete;

    // A file this large or larger is not read: the file holds a few dozen keys and the
    // manual redactions, which stay far below it, and every write parses the whole file
    // again.
    static constexpr uint64_t sizeLimit = 8ull * 1024 * 1024;

    static std::filesystem::path defaultFile();
    std::filesystem::path file() const { return file_; }

    bool contains(std::string_view key) const override;
    std::optional<std::string> string(std::string_view key) const override;
    std::optional<bool> boolean(std::string_view key) const override;
    std::optional<Data> data(std::string_view key) const override;

    void setString(std::string_view key, std::string_view value) override;
    void setBoolean(std::string_view key, bool value) override;
    void setData(std::string_view key, const Data& value) override;
    void remove(std::string_view key) override;

    // Waits until every change made so far is in the file, or has failed to get there.
    void flush();

private:
    // A value set, or a key removed.
    struct Change {
        QString key;
        std::optional<QVariant> value;
    };

    void change(QString key, std::optional<QVariant> value);
    std::optional<QVariant> value(std::string_view key) const;
    void write();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<QString, QVariant> values_;
    std::vector<Change> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    bool unusable_ = false;
    // Last, so that it starts once everything it uses exists.
    std::thread writer_;
};

}  // namespace ostrel
