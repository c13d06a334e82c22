#include "app/platform/linux/IniSettings.h"

#include "app/support/AppTestSupport.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <set>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// What a user, another program or a broken disk can leave at the settings' path.
struct Intruder {
    const char* name;
    std::function<void(const fs::path&)> make;
    fs::file_type type;
};

const std::vector<Intruder>& intruders()
{
    static const std::vector<Intruder> all{
        // Opened for reading, it waits for a writer that never comes.
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, fs::file_type::fifo},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, fs::file_type::directory},
        {"a dangling link", [](const fs::path& at) { fs::create_symlink(at.parent_path() / "gone", at); },
         fs::file_type::symlink},
        {"a link to itself", [](const fs::path& at) { fs::create_symlink(at.filename(), at); }, fs::file_type::symlink},
        // Read, it never ends.
        {"a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, fs::file_type::symlink},
    };
    return all;
}

// A writer stuck on a FIFO is let go, so that a failing run still ends.
void releaseFifo(const fs::path& at)
{
    const int fd = ::open(at.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

}  // namespace

TEST(IniSettingsTest, ValuesRoundTripThroughTheFileAndGarbledOnesReadAsMissing)
{
    ensureApplication();
    const TempDir folder;
    const auto file = folder / "org.ostrel.Ostrel/Ostrel.conf";
    {
        IniSettings settings(file);
        settings.setBoolean("groups.showSystemEvents", false);
        settings.setString("scope.targetID", "claude");
        settings.setData("redaction.anchors.v2", {0, 1, 2, 255});
        settings.setString("trim.dropReactions", "maybe");
    }
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(test::hasText(text, "showSystemEvents=false"));

    IniSettings settings(file);
    EXPECT_EQ(settings.boolean("groups.showSystemEvents"), false);
    EXPECT_EQ(settings.string("scope.targetID"), "claude");
    EXPECT_EQ(settings.data("redaction.anchors.v2"), (Settings::Data{0, 1, 2, 255}));
    EXPECT_FALSE(settings.boolean("trim.dropReactions")) << "a text that is no boolean reads as missing";
    EXPECT_FALSE(settings.string("redaction.anchors.v2"));
    EXPECT_FALSE(settings.data("scope.targetID"));
    EXPECT_FALSE(settings.contains("nothing.here"));
    settings.remove("scope.targetID");
    settings.flush();
    EXPECT_FALSE(IniSettings(file).contains("scope.targetID")) << "every write reaches the file";
}

TEST(IniSettingsTest, ReadsSeeEachChangeAtOnceAndTheFileEndsAsTheLastChangeLeftIt)
{
    ensureApplication();
    const TempDir folder;
    const auto file = folder / "org.ostrel.Ostrel/Ostrel.conf";
    std::map<std::string, std::optional<std::string>> expected;
    {
        IniSettings settings(file);
        // Quick changes, as a drag of a control makes them: the writer is busy with one
        // file while the next changes gather, and a removal may follow a write it has not
        // yet made.
        for (int i = 0; i < 300; ++i) {
            const std::string key = "range.step" + std::to_string(i % 7);
            if (i % 5 == 4) {
                settings.remove(key);
                expected[key] = std::nullopt;
            } else {
                settings.setString(key, std::to_string(i));
                expected[key] = std::to_string(i);
            }
            EXPECT_EQ(settings.string(key), expected[key]) << "read straight after change " << i;
        }
    }
    IniSettings reread(file);
    for (const auto& [key, value] : expected)
        EXPECT_EQ(reread.string(key), value) << key;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Ostrel.conf"}) << "no scratch file is left beside the settings";
}

// Whatever takes the file's place while the application runs, the next write neither opens
// nor waits on it: it is kept aside as it was found, and the settings, all of them, go to a
// new file in its place.
TEST(IniSettingsTest, AWriteNeverOpensWhatItFindsAtThePath)
{
    ensureApplication();
    for (const Intruder& intruder : intruders()) {
        const TempDir folder;
        const fs::path file = folder / "org.ostrel.Ostrel/Ostrel.conf";
        IniSettings settings(file);
        settings.setString("appearance.theme", "dark");
        settings.flush();
        ASSERT_TRUE(fs::is_regular_file(file)) << intruder.name;
        fs::remove(file);
        intruder.make(file);

        settings.setString("scope.targetID", "claude");
        std::future<void> flushed = std::async(std::launch::async, [&settings] { settings.flush(); });
        const bool done = flushed.wait_for(60s) == std::future_status::ready;
        EXPECT_TRUE(done) << intruder.name << ": the write waits on what it found";
        while (flushed.wait_for(100ms) != std::future_status::ready)
            releaseFifo(file);

        EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular) << intruder.name;
        const fs::path kept = file.parent_path() / "Ostrel.conf.damaged";
        EXPECT_EQ(fs::symlink_status(kept).type(), intruder.type) << intruder.name << ": kept aside as found";
        IniSettings reread(file);
        EXPECT_EQ(reread.string("appearance.theme"), "dark") << intruder.name;
        EXPECT_EQ(reread.string("scope.targetID"), "claude") << intruder.name;
        EXPECT_EQ(namesIn(file.parent_path()), (std::set<std::string>{"Ostrel.conf", "Ostrel.conf.damaged"}))
            << intruder.name << ": no scratch file is left";
    }
}

// Settings kept elsewhere and linked in (a folder of dotfiles) stay linked: the write goes
// to the file the link names.
TEST(IniSettingsTest, AWriteThroughALinkReplacesTheFileItNames)
{
    ensureApplication();
    const TempDir folder;
    const fs::path elsewhere = folder / "dotfiles/Ostrel.conf";
    fs::create_directories(elsewhere.parent_path());
    writeFile(elsewhere, std::string("[General]\nappearance.theme=dark\n"));
    const fs::path file = folder / "org.ostrel.Ostrel/Ostrel.conf";
    fs::create_directories(file.parent_path());
    fs::create_symlink(elsewhere, file);
    {
        IniSettings settings(file);
        EXPECT_EQ(settings.string("appearance.theme"), "dark");
        settings.setString("scope.targetID", "claude");
    }
    EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::symlink);
    EXPECT_EQ(IniSettings(elsewhere).string("scope.targetID"), "claude");
    EXPECT_EQ(IniSettings(elsewhere).string("appearance.theme"), "dark");
}

// At start, what can never be settings is moved aside whole, as it was found, and the
// settings begin from their defaults; their first write makes a new file in its place.
TEST(IniSettingsTest, WhatCanNeverBeSettingsIsSetAsideAtStart)
{
    ensureApplication();
    // Valid settings past the limit, and bytes no settings writer makes: read as they stand,
    // both would give a theme.
    std::string tooLarge = "[General]\nappearance.theme=dark\n";
    tooLarge.resize(IniSettings::defaultSizeLimit, '\n');
    const std::string garbage =
        std::string("[General]\nappearance.theme=dark\n\0\0\x01\x02\xff\xfe=junk\n", 44) + "a\x7fjunk=more\n";
    std::vector<Intruder> cases = intruders();
    cases.push_back({"a file of the size limit", [&](const fs::path& at) { writeFile(at, tooLarge); },
                     fs::file_type::regular});
    cases.push_back({"bytes no settings writer makes", [&](const fs::path& at) { writeFile(at, garbage); },
                     fs::file_type::regular});
    for (const Intruder& c : cases) {
        const TempDir folder;
        const fs::path file = folder / "org.ostrel.Ostrel/Ostrel.conf";
        fs::create_directories(file.parent_path());
        c.make(file);
        const fs::path kept = file.parent_path() / "Ostrel.conf.damaged";
        {
            IniSettings settings(file);
            EXPECT_EQ(settings.start(), (IniSettings::Start{IniSettings::Start::Kind::setAside, kept, 0})) << c.name;
            EXPECT_EQ(fs::symlink_status(kept).type(), c.type) << c.name << ": kept as it was found";
            EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << c.name;
            EXPECT_FALSE(settings.contains("appearance.theme")) << c.name;
            settings.setString("scope.targetID", "claude");
        }
        EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular) << c.name;
        const std::vector<uint8_t> written = readFile(file);
        EXPECT_EQ(std::string(written.begin(), written.end()), "[General]\nscope.targetID=claude\n")
            << c.name << ": nothing of what was set aside is written back";
        IniSettings reread(file);
        EXPECT_EQ(reread.start().kind, IniSettings::Start::Kind::read) << c.name;
        EXPECT_EQ(reread.string("scope.targetID"), "claude") << c.name;
    }
}

// A second file set aside never takes the name of the first.
TEST(IniSettingsTest, AnEarlierFileSetAsideIsNeverReplaced)
{
    ensureApplication();
    const TempDir folder;
    const fs::path file = folder / "Ostrel.conf";
    for (const char* first : {"first\x01", "second\x01"}) {
        writeFile(file, std::string(first));
        IniSettings settings(file);
        EXPECT_EQ(settings.start().kind, IniSettings::Start::Kind::setAside) << first;
    }
    EXPECT_EQ(readFile(folder / "Ostrel.conf.damaged"), (std::vector<uint8_t>{'f', 'i', 'r', 's', 't', 1}));
    EXPECT_EQ(readFile(folder / "Ostrel.conf.damaged-2"), (std::vector<uint8_t>{'s', 'e', 'c', 'o', 'n', 'd', 1}));
}

// A read that fails for a passing reason, or one this user is not permitted, leaves the file
// where it is, byte for byte: the settings are the defaults for this run and nothing is
// written over the file.
TEST(IniSettingsTest, AFileThatCannotBeReadThisTimeIsLeftAsItIs)
{
    ensureApplication();
    const std::string stored = "[General]\nappearance.theme=dark\n";
    for (const int error : {EMFILE, ENFILE, ENOMEM, EIO, EACCES}) {
        const TempDir folder;
        const fs::path file = folder / "Ostrel.conf";
        writeFile(file, stored);
        const IniSettings::Reader failing = [error](const fs::path&, uint64_t) {
            const WholeFile::Outcome outcome =
                error == EACCES ? WholeFile::Outcome::notPermitted : WholeFile::Outcome::failed;
            return WholeFile{outcome, {}, error};
        };
        {
            IniSettings settings(file, failing);
            EXPECT_EQ(settings.start(), (IniSettings::Start{IniSettings::Start::Kind::keptUnread, {}, error})) << error;
            EXPECT_FALSE(settings.contains("appearance.theme")) << error;
            settings.setString("appearance.theme", "light");
            settings.flush();
            EXPECT_EQ(settings.string("appearance.theme"), "light") << error << ": kept in memory";
        }
        const std::vector<uint8_t> after = readFile(file);
        EXPECT_EQ(std::string(after.begin(), after.end()), stored) << error;
        EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"Ostrel.conf"}) << error;
    }
}

// What is checked is what is read: the settings come from the bytes of the one open, and
// nothing opens the path again (in between, anything could take its place).
TEST(IniSettingsTest, TheSettingsAreTheBytesOfTheOneRead)
{
    ensureApplication();
    const TempDir folder;
    const fs::path file = folder / "Ostrel.conf";
    writeFile(file, std::string("[General]\nappearance.theme=light\n"));
    int reads = 0;
    const IniSettings::Reader reader = [&reads](const fs::path& path, uint64_t limit) {
        ++reads;
        WholeFile whole = WholeFile::read(path, limit);
        whole.bytes = "[General]\nappearance.theme=dark\n";
        return whole;
    };
    const IniSettings settings(file, reader);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(settings.start().kind, IniSettings::Start::Kind::read);
    EXPECT_EQ(settings.string("appearance.theme"), "dark");
}

// Whatever the application stores reads back as settings: its own writes are never taken
// for damage and set aside.
TEST(IniSettingsTest, AwkwardValuesReadBackAndAreNeverTakenForDamage)
{
    ensureApplication();
    const TempDir folder;
    const fs::path file = folder / "Ostrel.conf";
    Settings::Data everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte.push_back(static_cast<uint8_t>(byte));
    const std::vector<std::pair<std::string, std::string>> texts{
        {"text.controls", std::string("nul \0 bell \x07 escape \x1b delete \x7f", 30)},
        {"text.lines", "one\ntwo\r\nthree\ttab"},
        {"text.quotes", "\"quoted\", 'single', a;semicolon, a=equals, back\\slash"},
        {"text.unicode", "Zoë ✓ 日本語 🙂"},
        {"text.at", "@ByteArray(not data)"},
        {"text.spaces", "  padded  "},
        {"text.empty", ""},
    };
    {
        IniSettings settings(file);
        for (const auto& [key, text] : texts)
            settings.setString(key, text);
        settings.setData("data.everyByte", everyByte);
        settings.setData("data.empty", {});
    }
    IniSettings reread(file);
    EXPECT_EQ(reread.start().kind, IniSettings::Start::Kind::read);
    for (const auto& [key, text] : texts)
        EXPECT_EQ(reread.string(key), text) << key;
    EXPECT_EQ(reread.data("data.everyByte"), everyByte);
    EXPECT_EQ(reread.data("data.empty"), Settings::Data{});
}

// The settings never write a file of the size limit or more, so that none of theirs is
// ever set aside: a change that would take them there stays in memory only.
TEST(IniSettingsTest, TheSettingsNeverWriteAFileTheirReadWouldSetAside)
{
    ensureApplication();
    const TempDir folder;
    const fs::path file = folder / "Ostrel.conf";
    constexpr uint64_t limit = 4096;
    {
        IniSettings settings(file, {}, limit);
        settings.setString("appearance.theme", "dark");
        settings.flush();
        settings.setData("redaction.anchors.v2", Settings::Data(limit, 'x'));
        settings.flush();
        EXPECT_TRUE(settings.contains("redaction.anchors.v2")) << "kept in memory";
    }
    EXPECT_LT(fs::file_size(file), limit);
    IniSettings reread(file, {}, limit);
    EXPECT_EQ(reread.start().kind, IniSettings::Start::Kind::read);
    EXPECT_EQ(reread.string("appearance.theme"), "dark");
    EXPECT_FALSE(reread.contains("redaction.anchors.v2"));
}

// Qt reads and writes the format through a file of its own: without a usable temporary
// directory, that file is made beside the settings, and goes with the call.
TEST(IniSettingsTest, SettingsAreReadAndWrittenWithoutATemporaryDirectory)
{
    ensureApplication();
    const TempDir folder;
    const fs::path file = folder / "Ostrel.conf";
    writeFile(file, std::string("[General]\nappearance.theme=dark\n"));
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before != nullptr ? before : "";
    // A file: no folder can be made in it, whoever runs the test.
    const TempDir elsewhere;
    writeFile(elsewhere / "not-a-folder", std::string("x"));
    ::setenv("TMPDIR", (elsewhere / "not-a-folder").c_str(), 1);
    {
        IniSettings settings(file);
        EXPECT_EQ(settings.start().kind, IniSettings::Start::Kind::read);
        EXPECT_EQ(settings.string("appearance.theme"), "dark");
        settings.setString("scope.targetID", "claude");
    }
    if (before != nullptr)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    const IniSettings reread(file);
    EXPECT_EQ(reread.string("appearance.theme"), "dark");
    EXPECT_EQ(reread.string("scope.targetID"), "claude");
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"Ostrel.conf"}) << "no scratch folder is left";
}

}  // namespace ostrel::test
