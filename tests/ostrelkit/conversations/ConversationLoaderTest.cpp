// The loader end to end: a generated home with its contacts, contacts refused or read
// from the user's contacts file, and the homes it cannot load.

#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "ostrelkit/contacts/ContactsError.h"
#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/platform/Log.h"
#include "ostrelkit/messagesdb/MessagesAccessError.h"
#include "ostrelkit/sqlite/SqliteError.h"
#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"
#include "support/FakeAddressBook.h"
#include "support/FakeEnvironment.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"
#include "tools/sampledb/Fixture.h"
#include "tools/sampledb/Generator.h"

#include <gtest/gtest.h>


using namespace ostrel;
using ostrel::test::TempDir;
namespace Loader = ostrel::ConversationLoader;
using Probe = MessagesAccess::AccessProbe;

namespace {

// One generated home shared by the tests that load it: the database where the user's
// would be, and a contacts file beside it.
class LoadedHome : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, so the tests share one
    // database and must leave it and contacts.vcf unchanged. The seed is fixed to give each run
    // the same home.
    static void SetUpTestSuite()
    {
        home_ = std::make_unique<TempDir>();
        // A fresh temporary home lacks the folder the database goes in, so it is made before the
        // generator writes there.
        std::filesystem::create_directories(database().parent_path());
        sample::generate(database(), {.seed = 2, .people = 14, .groups = 4, .messages = 1500}, contactsFile());
    }
    // Releasing the home here removes it when the suite ends instead of at static destruction.
    static void TearDownTestSuite() { home_.reset(); }

    // This and contactsFile() dereference home_, so they may be called only between suite setup
    // and teardown.
    static std::filesystem::path database() { return MessagesAccess::chatDBURL(home_->path()); }
    static std::filesystem::path contactsFile() { return home_->path() / "contacts.vcf"; }
    // By default there are no environment variables and no address book, so names can come only
    // from the file given. Passing nullopt leaves the choice of file to the environment.
    static Loader::Source source(std::optional<std::filesystem::path> contacts,
                                 const Environment& environment = noEnvironment_,
                                 const AddressBook& book = AddressBook::none())
    {
        return {.database = database(), .contactsFile = std::move(contacts), .region = "US",
                .environment = environment, .addressBook = book};
    }

    static inline std::unique_ptr<TempDir> home_;
    static inline const ostrel::test::FakeEnvironment noEnvironment_;
};

// Keeps only the loader's own lines, in the order logged, so that the tests can compare the whole
// sequence without being upset by what other categories write.
std::vector<std::string> messagesOf(const Log::Capture& capture)
{
    std::vector<std::string> messages;
    for (const Log::Line& line : capture.lines())
        if (line.category == "loader")
            messages.push_back(line.message);
    return messages;
}

}  // namespace

TEST_F(LoadedHome, LoadsTheListWithContacts)
{
    // The capture has to exist before the load, or the lines logged during it would be missed.
    Log::Capture capture;
    const Loader::Result result = Loader::load(GroupStitch::fuzzy, source(contactsFile()));
    ASSERT_TRUE(result.db);
    EXPECT_TRUE(result.contactsGranted);

    // The contacts are built a second time from the same file and region, and the loader's result
    // must match them.
    const auto info = ContactsMap::buildContactInfo(contactsFile(), "US");
    EXPECT_EQ(result.contacts, info.names);
    EXPECT_EQ(result.avatars, info.avatars);
    // Two empty maps would also be equal, so this makes sure that the comparison above had photos
    // to compare.
    EXPECT_FALSE(result.avatars.empty());
    // A contacts file supplies contact IDs but says nothing of the owner, so the owner parts stay
    // empty and ownerNames() has nothing to give.
    EXPECT_EQ(result.people, (Loader::People{info.contactIDs, {}, std::nullopt, "US"}));
    EXPECT_TRUE(result.people.ownerNames().empty());

    // The list is the one the contacts give, and the handed-over database still reads.
    EXPECT_EQ(result.conversations,
              Conversations::list(*result.db, false, info.names, info.contactIDs, {}, GroupStitch::fuzzy, "US"));
    EXPECT_GT(result.db->counts().messages, 1500);

    const ChatDatabase::HandleLabels stored = result.db->handleLabels();
    // The resolved labels must be what the stored ones become when the names are applied with the
    // same region.
    EXPECT_EQ(result.resolvedLabels, ContactsMap::resolve(stored, info.names, "US").resolved);
    int named = 0;
    // Adds one for each label the contacts changed. A handle missing from the stored labels makes
    // at() throw, which fails the test too.
    for (const auto& [handle, label] : result.resolvedLabels)
        named += label != stored.at(handle);
    // If no contact matched a handle, the equality above would hold without showing that names
    // were applied.
    EXPECT_GT(named, 0);

    const std::vector<std::string> expected = {"loader: " + std::to_string(result.conversations.size()) +
                                               " conversations, contacts=true"};
    EXPECT_EQ(messagesOf(capture), expected);
}

TEST_F(LoadedHome, ContactsFromTheUsersFileOrNone)
{
    {
        SCOPED_TRACE("the user's contacts file");
        ostrel::test::FakeEnvironment environment;
        // The source names no contacts file, so the path can come only from this variable.
        environment.variables["OSTREL_CONTACTS"] = contactsFile().string();
        const Loader::Result result = Loader::load(GroupStitch::exact, source(std::nullopt, environment));
        EXPECT_TRUE(result.contactsGranted);
        EXPECT_FALSE(result.contacts.empty());
    }
    {
        SCOPED_TRACE("no contacts file: refused, numbers shown");
        ostrel::test::FakeEnvironment environment;
        // The path leads to a file that is never created. Missing contacts must not stop the load:
        // it goes on without names and reports contactsGranted as false.
        environment.variables["OSTREL_CONTACTS"] = (home_->path() / "none.vcf").string();
        Log::Capture capture;
        const Loader::Result result = Loader::load(GroupStitch::exact, source(std::nullopt, environment));
        EXPECT_FALSE(result.contactsGranted);
        EXPECT_TRUE(result.contacts.empty());
        EXPECT_TRUE(result.avatars.empty());
        EXPECT_EQ(result.people, (Loader::People{{}, {}, std::nullopt, "US"}));
        // With no names to apply, the labels stay exactly as the database stores them.
        EXPECT_EQ(result.resolvedLabels, result.db->handleLabels());
        EXPECT_FALSE(result.conversations.empty());
        EXPECT_EQ(result.conversations,
                  Conversations::list(*result.db, false, Conversations::Names{}, {}, {}, GroupStitch::exact, "US"));

        // The order matters: the reason contacts are unavailable is logged first, then the
        // summary. The text in parentheses is that of a default-constructed ContactsError.
        const std::vector<std::string> expected = {
            "loader: contacts unavailable \u2014 showing numbers (" + std::string(ContactsMap::ContactsError().what()) +
                ")",
            "loader: " + std::to_string(result.conversations.size()) + " conversations, contacts=false"};
        EXPECT_EQ(messagesOf(capture), expected);
    }
    {
        SCOPED_TRACE("a contacts file that is not vCard data");
        // Written under a name of its own, so the contacts file the other tests share is left
        // alone. Unreadable contacts are treated like missing ones: the conversations still load.
        test::writeFile(home_->path() / "broken.vcf", std::string("not a card"));
        const Loader::Result result = Loader::load(GroupStitch::exact, source(home_->path() / "broken.vcf"));
        EXPECT_FALSE(result.contactsGranted);
        EXPECT_FALSE(result.conversations.empty());
    }
}

TEST_F(LoadedHome, NamesFromTheDesktopsAddressBook)
{
    // Without a contacts file every one-to-one conversation goes by its handle; the address
    // book names one of them.
    const Loader::Result before = Loader::load(GroupStitch::exact, source(home_->path() / "none.vcf"));
    // If contacts were found here, the conversation picked below might already have a name, and
    // the second load would prove nothing.
    ASSERT_FALSE(before.contactsGranted);
    // A single identifier beginning with "+" means a phone number, not an e-mail address, and
    // leaves just one key under which the address book's card can match.
    const auto byNumber = std::find_if(before.conversations.begin(), before.conversations.end(), [](const Conversation& c) {
        return !c.isGroup && c.identifiers.size() == 1 && c.identifiers.begin()->starts_with("+");
    });
    ASSERT_NE(byNumber, before.conversations.end());
    const std::string number = *byNumber->identifiers.begin();

    AddressBook::Reading reading;
    reading.cards.push_back(test::addressCard("book:1", "Zelda", "Quill", {number}));
    const test::FakeAddressBook book(reading);
    // The contacts file is still missing, so the granted contacts and the new name can come only
    // from the address book.
    const Loader::Result after = Loader::load(GroupStitch::exact, source(home_->path() / "none.vcf", noEnvironment_, book));
    EXPECT_TRUE(after.contactsGranted);
    // The whole map is compared: one card gives one entry, keyed by the number as the conversation
    // has it.
    EXPECT_EQ(after.contacts, (std::map<std::string, std::string>{{number, "Zelda Quill"}}));
    // Searched by number rather than by name, so that a conversation left unnamed is found and
    // fails on its display name.
    const auto named = std::find_if(after.conversations.begin(), after.conversations.end(),
                                    [&](const Conversation& c) { return c.identifiers.contains(number); });
    ASSERT_NE(named, after.conversations.end());
    EXPECT_EQ(named->displayName, "Zelda Quill");
    // The card's own ID is kept for the number, not just its name.
    EXPECT_EQ(after.people.contactIDs.at(number), "book:1");
}

TEST(ConversationLoader, HomesItCannotLoad)
{
    // The first two arrive as the same exception type and differ only in the probe result it
    // carries; the other two have a type each.
    enum class Expect { noDatabase, denied, unsupported, notADatabase };
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path&)> make;
        Loader::Source::Probe probe;
        Expect expect;
    };
    // Returns a maker that builds a sample database and then runs one statement on it. The
    // statement is captured by copy because the maker runs after this lambda has returned.
    const auto fixture = [](std::string sql) {
        return [sql](const std::filesystem::path& path) {
            sample::Fixture f(path);
            f.exec(sql);
        };
    };
    // "SELECT 1" leaves a sound database, so only the probe supplied in that row can cause the
    // denial. The 4096 bytes of "x" lack SQLite's file header, so opening is permitted but reading
    // it as a database fails.
    const std::vector<Case> cases = {
        {"no Messages folder", [](const std::filesystem::path&) {}, {}, Expect::noDatabase},
        {"a readable file the probe finds denied", fixture("SELECT 1"),
         [](const std::filesystem::path&) { return Probe::denied; }, Expect::denied},
        {"a file without the message join table", fixture("DROP TABLE chat_message_join"), {}, Expect::unsupported},
        {"a file that is not a database",
         [](const std::filesystem::path& path) { test::writeFile(path, std::string(4096, 'x')); }, {},
         Expect::notADatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        const std::filesystem::path database = MessagesAccess::chatDBURL(home.path());
        // In the row without a database the Messages folder is not made either, and its empty
        // maker is not called.
        if (c.expect != Expect::noDatabase) {
            std::filesystem::create_directories(database.parent_path());
            c.make(database);
        }
        Log::Capture capture;
        const Loader::Source source{.database = database, .contactsFile = home / "none.vcf", .probe = c.probe,
                                    .addressBook = AddressBook::none()};
        // Each handler checks that its exception type is the one the row expects. A load that
        // succeeds is a failure, and any other exception type leaves the test and fails it.
        try {
            Loader::load(GroupStitch::exact, source);
            ADD_FAILURE() << "loaded";
        } catch (const MessagesAccessError& error) {
            EXPECT_EQ(error.probe(), c.expect == Expect::denied ? Probe::denied : Probe::noDatabase);
            // The line above expects noDatabase for every row but the denied one, so a damaged or
            // unsupported file reported as absent would pass it. This check rejects that.
            EXPECT_TRUE(c.expect == Expect::denied || c.expect == Expect::noDatabase);
            EXPECT_TRUE(test::hasText(error.what(), database.string()));
        } catch (const UnsupportedSchemaError& error) {
            EXPECT_EQ(c.expect, Expect::unsupported) << error.what();
        } catch (const SqliteError& error) {
            EXPECT_EQ(c.expect, Expect::notADatabase) << error.what();
        }
        // The contacts file is missing in each row, yet no line about contacts may appear: a load
        // that fails on the database must log nothing as the loader.
        EXPECT_TRUE(messagesOf(capture).empty());
    }
}
