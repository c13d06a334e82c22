#pragma once

// The user's settings in an INI file ($XDG_CONFIG_HOME/org.ostrel.Ostrel/Ostrel.conf):
// booleans as true/false, texts as written, data as bytes.

#include "ostrelkit/platform/Settings.h"
#include "ostrelkit/platform/WholeFile.h"

#include <QString>
#include <QVariant>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ostrel {

// The file is read once, through one open; reads are answered from memory and never wait
// for the disk. Every change is written by a thread of the settings' own, the changes that
// gathered while it wrote going out together, each write the whole settings as a new file
// put in place by a rename: what is at the path is never opened for writing, nor read
// again. Every change is in the file once `flush` returns, and when the settings go.
//
// What can never be settings (not a regular file, a link to nothing, a file of the size
// limit or more, bytes no settings writer makes) is moved aside, beside the file, and the
// settings start from their defaults; what takes the file's place while the application
// runs is moved aside the same way by the next write. A link to a file is kept: writes
// replace the file it names. A file that cannot be read this time (no permission,
// too many open files, no memory, an I/O error) is left where it is: the settings start
// from their defaults and nothing is written over it in this run.
class IniSettings final : public Settings {
public:
    // What the settings found at their path when they were made.
    struct Start {
        enum class Kind {
            // The settings were read from the file.
            read,
            // No file: the defaults.
            missing,
            // What was there is kept at `keptAt`: the defaults.
            setAside,
            // A file that could not be read, left as it is (`error` is the errno): the
            // defaults, and nothing is written in this run.
            keptUnread,
        };
        Kind kind = Kind::missing;
        std::filesystem::path keptAt;
        int error = 0;

        bool operator==(const Start&) const = default;
    };

    // How the file is read at start: WholeFile::read, or a stand-in that fails as a system can.
    using Reader = std::function<WholeFile(const std::filesystem::path&, uint64_t)>;

    // The user's file under $XDG_CONFIG_HOME (else ~/.config).
    IniSettings();
    // `sizeLimit` stands in for the default in tests.
    explicit IniSettings(const std::filesystem::path& file, Reader reader = {}, uint64_t sizeLimit = defaultSizeLimit);
    ~IniSettings() override;
    IniSettings(const IniSettings&) = delete;
    IniSettings& operator=(const IniSettings&) = delete;

    // The settings never write a file this large or larger, so a file of this size cannot
    // be theirs. It is far above what they hold (a few dozen keys and the manual
    // redactions, tens of kilobytes for a conversation redacted whole); a change that would
    // take them past it stays in memory only.
    static constexpr uint64_t defaultSizeLimit = 64ull * 1024 * 1024;

    static std::filesystem::path defaultFile();
    std::filesystem::path file() const { return file_; }
    const Start& start() const { return start_; }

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
    using Values = std::map<QString, QVariant>;

    // ---- Bytes and values, through Qt's own INI reader and writer (IniSettingsCodec.cpp)
    struct Decoded {
        enum class Outcome { read, damaged, failed };
        Outcome outcome = Outcome::failed;
        Values values;
        int error = 0;
    };
    // Qt works on a file of its own, made for the call beside `settings` when the temporary
    // directory takes none.
    static Decoded decode(const std::string& bytes, const std::filesystem::path& settings);
    // Nothing when Qt could not write them, or when they come to `limit` bytes or more
    // (`tooLarge` then says so).
    static std::optional<std::string> encode(const Values& values, uint64_t limit,
                                             const std::filesystem::path& settings, bool* tooLarge = nullptr);
    // Bytes that no settings writer makes: NUL, other control characters, text that is not UTF-8.
    static bool looksDamaged(const std::string& bytes);

    // ---- The file (IniSettingsFile.cpp)
    Start load(const Reader& reader);
    Start setAsideAtStart();
    static std::optional<std::filesystem::path> setAside(const std::filesystem::path& file);
    std::optional<std::filesystem::path> writeTarget() const;
    void writeFile(const Values& values) const;

    void change(const QString& key, std::optional<QVariant> value);
    std::optional<QVariant> value(std::string_view key) const;
    void write();

    std::filesystem::path file_;
    uint64_t sizeLimit_;
    Start start_;
    // Nothing is written in this run.
    bool unusable_ = false;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Values values_;
    // Changes made since the writer last took the values.
    bool dirty_ = false;
    bool writing_ = false;
    bool stopping_ = false;
    // Last, so that it starts once everything it uses exists.
    std::thread writer_;
};

}  // namespace ostrel
