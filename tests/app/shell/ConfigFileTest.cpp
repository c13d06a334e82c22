#include "app/shell/ConfigFile.h"

#include "app/platform/linux/IniSettings.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <set>

using namespace ostrel;

namespace {

std::string textOf(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = test::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(ConfigFile, ADamagedFileIsCopiedAsideAndLeftAlone)
{
    const test::TempDir folder;
    const auto file = folder / "Ostrel.conf";
    EXPECT_EQ(ConfigFile::keepDamagedCopy(file), std::nullopt) << "no file";

    const std::string good = "[General]\nappearance.theme=dark\nonboarding.welcomeCompleted=true\n";
    test::writeFile(file, good);
    EXPECT_EQ(ConfigFile::keepDamagedCopy(file), std::nullopt) << "a file that reads well";

    const std::string damaged = std::string("[General]\nappearance.theme=da\0\0\x01\x02rk\n", 30) + "\xff\xfe garbage";
    for (const char* expected : {"Ostrel.conf.damaged", "Ostrel.conf.damaged-2"}) {
        test::writeFile(file, damaged);
        const auto copy = ConfigFile::keepDamagedCopy(file);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->filename().string(), expected);
        EXPECT_EQ(textOf(*copy), damaged);
        EXPECT_EQ(textOf(file), damaged);
    }
    // Only the settings file and its complete copies are left: no scratch file.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"Ostrel.conf", "Ostrel.conf.damaged", "Ostrel.conf.damaged-2"}));
}

TEST(ConfigFile, WhatCannotBeReadAsSettingsIsMovedAsideUnreadAndTheDefaultsAreUsed)
{
    // Valid settings padded to the limit: read as they stand, they would give a theme.
    std::string padded = "[General]\nappearance.theme=dark\n";
    padded.resize(IniSettings::sizeLimit, '\n');
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::filesystem::file_type keptAs;
    };
    const Case cases[] = {
        {"too large", [&](const auto& file) { test::writeFile(file, padded); }, std::filesystem::file_type::regular},
        // Neither may hang the start: one waits for a writer, the other never ends.
        {"FIFO", [](const auto& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, std::filesystem::file_type::fifo},
        {"link to /dev/zero", [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); },
         std::filesystem::file_type::symlink},
    };
    for (const Case& c : cases) {
        const test::TempDir folder;
        const auto file = folder / "Ostrel.conf";
        c.make(file);
        const auto kept = ConfigFile::keepDamagedCopy(file);
        ASSERT_TRUE(kept) << c.name;
        EXPECT_EQ(kept->filename().string(), "Ostrel.conf.damaged") << c.name;
        EXPECT_EQ(std::filesystem::symlink_status(*kept).type(), c.keptAs) << c.name;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file))) << c.name;

        IniSettings settings(file);
        EXPECT_FALSE(settings.contains("appearance.theme")) << c.name;
        settings.setString("appearance.theme", "light");
        settings.flush();
        EXPECT_EQ(IniSettings(file).string("appearance.theme"), "light") << c.name;
        EXPECT_EQ(std::filesystem::symlink_status(*kept).type(), c.keptAs) << c.name;
    }
}

TEST(ConfigFile, SettingsOverAFileThatCouldNotBeMovedNeitherReadNorWriteIt)
{
    const test::TempDir folder;
    const auto file = folder / "Ostrel.conf";
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    {
        IniSettings settings(file);
        EXPECT_FALSE(settings.contains("appearance.theme"));
        settings.setString("appearance.theme", "light");
        settings.flush();
        EXPECT_EQ(settings.string("appearance.theme"), "light") << "kept in memory";
    }
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), std::filesystem::file_type::fifo);
}
