/*
 * Checks a list of saved prompts that is held in memory and kept in one JSON file: what is loaded,
 * which changes are written, and what becomes of a file that can't be used. A typical test builds
 * a bank over a store in a temporary folder, changes it through commit, update or remove, and
 * flushes. It then looks at the file itself or loads it into a second bank, which shows what a
 * later start would see. The fake clock matters because its seconds go into the name of a file
 * that is set aside.
 */
#include "ostrelkit/base/IsoDate.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStoreError.h"
#include "support/FakeEnvironment.h"
#include "support/FakeWallClock.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace ostrel;
using ostrel::test::TempDir;

namespace {

// The same id as in goodPrompt, so a test that loads that prompt from a file can update it by this
// constant.
const Uuid firstId = *Uuid::fromText("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid secondId = *Uuid::fromText("0B4C36E6-3A55-4D7E-9E2D-0F1B2C3D4E5F");

// Every behaviour of the bank holds whether it saves in line or on its writer thread; the
// tests wait for the writer (`flush`) before they look at the disk.
class PromptBankTest : public ::testing::TestWithParam<PromptBank::Writing> {
protected:
    // The order of these members matters: they are initialised as declared, the folder from the
    // temporary directory and the store from the folder.
    TempDir temp;
    std::filesystem::path folder = temp / "org.ostrel.Ostrel";
    PromptStore store = PromptStore::inFolder(folder);
    // The fraction must not reach the name of a set-aside file: 1700000000.75 gives
    // "MyPrompts.unreadable-1700000000.json".
    ostrel::test::FakeWallClock now{Date{1700000000.75}};

    PromptBank::Writing writing() const { return GetParam(); }

    std::string fileText(const std::string& name = "MyPrompts.json") const
    {
        const auto bytes = ostrel::test::readFile(folder / name);
        return {bytes.begin(), bytes.end()};
    }
    // Goes past the store, so a test can plant contents that the store would refuse to load.
    void writeStoreFile(const std::string& text) const
    {
        std::filesystem::create_directories(folder);
        ostrel::test::writeFile(folder / "MyPrompts.json", text);
    }
    std::vector<std::string> filesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Both values are pasted in as raw JSON: 2 becomes a number, "\"1\"" a text, and an empty prompt
// an empty list.
std::string fileWith(const std::string& version, const std::string& prompt)
{
    return R"({"version": )" + version + R"(, "prompts": [)" + prompt + "]}";
}

// Valid in every field, so in the cases that use it only the version decides whether the file is
// usable. The unknown key "extra" must not get in the way.
const std::string goodPrompt = R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"N","text":"T","kind":"needle",
    "created":"2024-01-01T12:00:00Z","changed":"2024-01-02T12:00:00Z","extra":true})";

}  // namespace

TEST_P(PromptBankTest, SavedPromptsRoundTripInTheFileFormat)
{
    // The folder doesn't exist yet. A missing file is simply an empty list and doesn't count as
    // unreadable.
    PromptBank bank(store, now, writing());
    EXPECT_TRUE(bank.prompts().empty());
    EXPECT_FALSE(bank.keepsUnreadable());
    // Covers what the format could spoil: quotes, a line break, a letter outside ASCII, empty
    // texts, a fraction of a second and the date zero.
    const std::vector<SavedPrompt> list{
        {firstId, "Plans", "List \"every\" plan\n\u00e9", PromptKind::needle, Date{1704110400.75}, Date{1704110401}},
        {secondId, "", "", PromptKind::holistic, Date{0}, Date{0}}};
    bank.commit(list);
    bank.flush();
    EXPECT_EQ(fileText(), R"({
  "prompts": [
    {
      "changed": "2024-01-01T12:00:01Z",
      "created": "2024-01-01T12:00:00Z",
      "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
      "kind": "needle",
      "name": "Plans",
      "text": "List \"every\" plan\n)" "\u00e9" R"("
    },
    {
      "changed": "1970-01-01T00:00:00Z",
      "created": "1970-01-01T00:00:00Z",
      "id": "0B4C36E6-3A55-4D7E-9E2D-0F1B2C3D4E5F",
      "kind": "holistic",
      "name": "",
      "text": ""
    }
  ],
  "version": 1
}
)");
    std::vector<SavedPrompt> expected = list;
    expected[0].created = Date{1704110400};  // fractions of a second are not kept
    EXPECT_EQ(PromptBank(store, now).prompts(), expected);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"MyPrompts.json"});  // no temporary left
}

TEST_P(PromptBankTest, AnUnusableFileGivesAnEmptyListAndIsSetAsideAtTheFirstChange)
{
    struct Case {
        const char* name;
        std::string content;
    };
    // Each entry has one defect. A single bad prompt makes the whole file unusable instead of
    // being skipped, kinds are case-sensitive, and a date with a fraction is refused even though
    // the bank accepts such dates in memory.
    const Case cases[] = {
        {"newer version", fileWith("2", goodPrompt)},
        {"no version", R"({"prompts": []})"},
        {"version as text", fileWith("\"1\"", goodPrompt)},
        {"not JSON", "{\"version\": 1, "},
        {"bad id", fileWith("1", R"({"id":"nope","name":"N","text":"T","kind":"needle",
            "created":"2024-01-01T12:00:00Z","changed":"2024-01-01T12:00:00Z"})")},
        {"bad kind", fileWith("1", R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"N","text":"T",
            "kind":"Needle","created":"2024-01-01T12:00:00Z","changed":"2024-01-01T12:00:00Z"})")},
        {"date with a fraction", fileWith("1", R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"N",
            "text":"T","kind":"needle","created":"2024-01-01T12:00:00.750Z","changed":"2024-01-01T12:00:00Z"})")},
        {"missing name", fileWith("1", R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"T",
            "kind":"needle","created":"2024-01-01T12:00:00Z","changed":"2024-01-01T12:00:00Z"})")},
    };
    for (const Case& c : cases) {
        // The clock stands still, so every case sets its file aside under the same name. Without a
        // fresh folder the second case would find that name taken, and nothing would be saved.
        std::filesystem::remove_all(folder);
        writeStoreFile(c.content);
        PromptBank bank(store, now, writing());
        EXPECT_TRUE(bank.prompts().empty()) << c.name;
        EXPECT_TRUE(bank.keepsUnreadable()) << c.name;

        // The first change moves the old file aside and then writes the new list. The date is in
        // whole seconds so that the reloaded prompt compares equal.
        bank.commit({SavedPrompt::make("New", "text", PromptKind::holistic, Date{1700000000})});
        bank.flush();
        EXPECT_EQ(fileText("MyPrompts.unreadable-1700000000.json"), c.content) << c.name;
        EXPECT_EQ(PromptBank(store, now).prompts(), bank.prompts()) << c.name;
        EXPECT_FALSE(bank.keepsUnreadable()) << c.name;
    }
}

TEST_P(PromptBankTest, AnythingButARegularFileUnderTheLimitIsMovedAsideUnread)
{
    // Valid JSON padded with spaces to the limit: read as it stands, it would give a list.
    std::string padded = R"({"prompts": [], "version": 1})";
    // Exactly sizeLimit bytes must already count as too large.
    padded.resize(PromptStore::sizeLimit, ' ');
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::filesystem::file_type keptAs;
    };
    const Case cases[] = {
        {"too large", [&](const auto& file) { ostrel::test::writeFile(file, padded); },
         std::filesystem::file_type::regular},
        {"folder", [](const auto& file) { std::filesystem::create_directory(file); },
         std::filesystem::file_type::directory},
        // Neither may hang the start: one waits for a writer, the other never ends.
        {"FIFO", [](const auto& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
         std::filesystem::file_type::fifo},
        {"link to /dev/zero", [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); },
         std::filesystem::file_type::symlink},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        c.make(folder / "MyPrompts.json");
        PromptBank bank(store, now, writing());
        EXPECT_TRUE(bank.prompts().empty()) << c.name;
        EXPECT_TRUE(bank.keepsUnreadable()) << c.name;
        bank.commit({SavedPrompt::make("New", "text", PromptKind::holistic, Date{1700000000})});
        bank.flush();
        // symlink_status describes the entry itself. Following the link would report the device
        // behind /dev/zero, and wouldn't show that the link was moved as a link.
        EXPECT_EQ(std::filesystem::symlink_status(folder / "MyPrompts.unreadable-1700000000.json").type(), c.keptAs)
            << c.name;
        EXPECT_EQ(PromptBank(store, now).prompts().size(), 1u) << c.name;
    }
}

TEST_P(PromptBankTest, AnExistingSetAsideNameIsNeverReplacedAndNothingIsSaved)
{
    // Version 7 is too new to read, so the bank starts empty and this file has to be moved aside
    // before anything can be saved.
    const std::string newer = fileWith("7", "");
    writeStoreFile(newer);
    // Takes the very name that the clock's present second gives.
    ostrel::test::writeFile(folder / "MyPrompts.unreadable-1700000000.json", "older");
    PromptBank bank(store, now, writing());

    // An equal list is no change: nothing is touched even though the file waits.
    bank.commit({});
    bank.flush();
    const auto first = SavedPrompt::make("New", "text", PromptKind::holistic, Date{1700000000});
    bank.commit({first});
    bank.flush();
    // The change holds in memory although it couldn't be saved. The file on disk stays as it was,
    // and the bank goes on reporting it as unreadable.
    EXPECT_EQ(bank.prompts(), std::vector<SavedPrompt>{first});
    EXPECT_EQ(fileText(), newer);
    EXPECT_EQ(fileText("MyPrompts.unreadable-1700000000.json"), "older");
    EXPECT_TRUE(bank.keepsUnreadable());

    // A second later the name ends in 1700000001 and is free, so the next change moves the file
    // aside and saves the whole list, including the prompt that couldn't be written before.
    now.date.unixSeconds += 1;
    bank.update(first.id, Date{1700000001}, [](SavedPrompt& p) { p.name = "Renamed"; });
    bank.flush();
    EXPECT_EQ(fileText("MyPrompts.unreadable-1700000001.json"), newer);
    EXPECT_EQ(fileText("MyPrompts.unreadable-1700000000.json"), "older");
    EXPECT_EQ(PromptBank(store, now).prompts(), bank.prompts());
}

TEST_P(PromptBankTest, AnOlderVersionIsReadAndWrittenBackAsVersionOne)
{
    writeStoreFile(fileWith("0", goodPrompt));
    PromptBank bank(store, now, writing());
    ASSERT_EQ(bank.prompts().size(), 1u);
    EXPECT_FALSE(bank.keepsUnreadable());
    EXPECT_EQ(bank.prompts()[0].created, *parseIsoDate("2024-01-01T12:00:00Z"));
    // A real change is needed to have the file written again; it then carries version 1, and no
    // set-aside copy appears beside it.
    bank.update(firstId, now.date, [](SavedPrompt& p) { p.kind = PromptKind::holistic; });
    bank.flush();
    EXPECT_TRUE(test::hasText(fileText(), "\"version\": 1"));
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"MyPrompts.json"});
}

TEST_P(PromptBankTest, UpdatesAreCappedAndOnlyRealChangesAreWritten)
{
    PromptBank bank(store, now, writing());
    int notified = 0;
    // Counts the notifications, which must come once for each real change and not for calls that
    // leave the list as it was.
    bank.setObserver([&] { ++notified; });
    const SavedPrompt created{firstId, "", "", PromptKind::holistic, Date{100}, Date{100}};
    bank.commit({created});
    bank.flush();
    EXPECT_EQ(notified, 1);

    // Longer than the cap of 60, so the cut drops the last 14 n's and the accented letter, leaving
    // 60 n's.
    const std::string longName = std::string(74, 'n') + "\u00e9";
    bank.update(firstId, Date{200}, [&](SavedPrompt& p) {
        p.name = longName;
        p.text = std::string(4001, 't');
    });
    bank.flush();
    EXPECT_EQ(bank.prompt(firstId)->name, std::string(60, 'n'));
    EXPECT_EQ(bank.prompt(firstId)->text, std::string(4000, 't'));
    EXPECT_EQ(bank.prompt(firstId)->changed, Date{200});
    EXPECT_EQ(bank.prompt(firstId)->created, Date{100});
    EXPECT_EQ(notified, 2);

    // The same edit again changes nothing: no new date, no write.
    std::filesystem::remove(store.url());
    // The long name is cut before it is compared: it becomes the 60 n's already stored, so the
    // prompt counts as unchanged and keeps its date of 200.
    bank.update(firstId, Date{300}, [&](SavedPrompt& p) { p.name = longName; });
    bank.flush();
    // An id that isn't in the list is ignored by both update and remove, without a notification.
    bank.update(secondId, Date{300}, [&](SavedPrompt& p) { p.name = "x"; });
    bank.flush();
    bank.remove(secondId);
    bank.flush();
    EXPECT_EQ(bank.prompt(firstId)->changed, Date{200});
    // The file was deleted above, so a write by any of these three calls would have brought it
    // back.
    EXPECT_FALSE(std::filesystem::exists(store.url()));
    EXPECT_EQ(notified, 2);

    bank.remove(firstId);
    bank.flush();
    EXPECT_TRUE(bank.prompts().empty());
    EXPECT_EQ(PromptBank(store, now).prompts(), std::vector<SavedPrompt>{});
    EXPECT_FALSE(bank.prompt(firstId));
}

TEST_P(PromptBankTest, AFailedSaveKeepsTheListAndSaysWhy)
{
    // A regular file in the folder's place makes saving fail whoever runs the test; withheld
    // permissions wouldn't stop root.
    ostrel::test::writeFile(folder, "a file where the folder should be");
    PromptBank bank(store, now, writing());
    const auto prompt = SavedPrompt::make("Name", "Text", PromptKind::needle, now.date);
    bank.commit({prompt});
    bank.flush();
    EXPECT_EQ(bank.prompts(), std::vector<SavedPrompt>{prompt});
    try {
        // The bank took the failure without throwing, so the store is called directly to see the
        // error.
        store.save({prompt});
        FAIL() << "saved into a file";
    } catch (const PromptStoreError& error) {
        EXPECT_EQ(error.operation(), PromptStoreError::Operation::save);
        // With position 0, rfind can match only at the start, which makes this a prefix check. The
        // system's reason after the colon is left open.
        EXPECT_EQ(std::string(error.what()).rfind("The prompts file " + store.url().string() + " could not be saved: ", 0),
                  0u);
    }
}

TEST_P(PromptBankTest, ChangesInQuickSuccessionEndAsTheLastOneEvenWhenTheBankGoesFirst)
{
    // Whole seconds, as the file keeps them.
    std::vector<SavedPrompt> list{SavedPrompt::make("Typed", "", PromptKind::holistic, Date{1700000000})};
    {
        PromptBank bank(store, now, writing());
        // Each round is a change of its own. The final text has 60 letters: the alphabet twice,
        // then "abcdefgh".
        for (int letter = 0; letter < 60; ++letter) {
            list[0].text += static_cast<char>('a' + letter % 26);
            bank.commit(list);
        }
        // Gone without a flush, as at quit: the last change is on disk all the same.
    }
    EXPECT_EQ(PromptBank(store, now).prompts(), list);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"MyPrompts.json"}) << "no temporary file is left behind";

    // A new bank on the same file starts from the saved list, so the rename is a real change and
    // is written over it.
    PromptBank bank(store, now, writing());
    list[0].name = "Renamed";
    bank.commit(list);
    bank.flush();
    EXPECT_EQ(PromptBank(store, now).prompts(), list);
}

INSTANTIATE_TEST_SUITE_P(Writing, PromptBankTest,
                         ::testing::Values(PromptBank::Writing::inLine, PromptBank::Writing::onWriterThread),
                         [](const auto& param) {
                             // These become part of the test names, where GoogleTest allows only
                             // letters, digits and underscores; by default the runs would be
                             // numbered.
                             return param.param == PromptBank::Writing::inLine ? "InLine" : "OnWriterThread";
                         });

// Without XDG_DATA_HOME the path falls back on .local/share under HOME. Once set, the variable
// wins although HOME is still there.
TEST(PromptStore, TheStandardFileIsUnderTheDataHome)
{
    ostrel::test::FakeEnvironment environment;
    environment.variables["HOME"] = "/home/ann";
    EXPECT_EQ(PromptStore::standard(environment).url(), "/home/ann/.local/share/org.ostrel.Ostrel/MyPrompts.json");
    environment.variables["XDG_DATA_HOME"] = "/data";
    EXPECT_EQ(PromptStore::standard(environment).url(), "/data/org.ostrel.Ostrel/MyPrompts.json");
}
