#include "app/shell/ConfigFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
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
