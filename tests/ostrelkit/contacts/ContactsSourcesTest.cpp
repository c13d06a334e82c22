// Where names come from: the file OSTREL_CONTACTS names alone, else the desktop's address
// book together with the chosen or default contacts file, and what a broken file does.

#include "ostrelkit/contacts/ContactsError.h"
#include "ostrelkit/contacts/ContactsFile.h"
#include "ostrelkit/contacts/ContactsFileError.h"
#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/contacts/DesktopAddressBook.h"
#include "ostrelkit/contacts/VCardError.h"

#include "support/FakeAddressBook.h"
#include "support/FakeEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

using namespace ostrel;
using ostrel::test::addressCard;
using ostrel::test::FakeAddressBook;
using ostrel::test::TempDir;
using ostrel::test::writeFile;

namespace {

// The number becomes +15550100, the same key as Bea's in desktopBook(), so a lookup of it shows
// which source won. The address belongs to Ann alone and shows whether this file was read at all.
const std::string fileCard = "BEGIN:VCARD\nN:Doe;Ann\nTEL:555-0100\nEMAIL:ann@example.com\nEND:VCARD\n";

AddressBook::Reading desktopBook()
{
    AddressBook::Reading reading;
    reading.cards.push_back(addressCard("book:1", "Zelda", "Quill", {"(415) 555-0123"}, {"Zelda@Example.com"}));
    // Shares Ann's number: the address book's card is recorded first and keeps it.
    reading.cards.push_back(addressCard("book:2", "Bea", "Book", {"555-0100"}));
    VCard owner = addressCard("book:me", "Olive", "Owner", {"+1 415 555 0199"}, {"Olive@Example.com"});
    // Differs on purpose from given plus family name: names must show "Olive Owner" while
    // ownerName shows this text, so the two cannot be mixed up unnoticed.
    owner.formattedName = "Olive M. Owner";
    owner.photo = std::vector<uint8_t>{1, 2, 3};
    reading.cards.push_back(owner);
    // Has to equal the identifier of a card in the reading; that link is what turns the card's two
    // handles into ownerIdentifiers.
    reading.ownerIdentifier = "book:me";
    return reading;
}

// Gives each test its own home directory, environment and address book, so that the contacts of
// the machine running the tests play no part. Tests set the book's answer and write files first,
// then call build(), which reads the state as it is at that moment.
class ContactsSourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        env.variables["HOME"] = temp.path().string();
        // Makes the folder but not contacts.vcf, so a test starts without a default file until it
        // writes one.
        std::filesystem::create_directories(defaultFile().parent_path());
    }
    std::filesystem::path defaultFile() const { return temp / ".local/share/org.ostrel.Ostrel/contacts.vcf"; }
    // Without an argument no file is chosen and the default path applies. The book is used as last
    // set by book.answer().
    ContactsMap::ContactInfo build(std::optional<std::filesystem::path> chosen = std::nullopt)
    {
        return ContactsMap::buildContactInfo("US", ContactsMap::ContactsSources{env, std::move(chosen), book});
    }

    TempDir temp;
    ostrel::test::FakeEnvironment env;
    FakeAddressBook book;
};

}  // namespace

TEST_F(ContactsSourcesTest, TheAddressBookAloneNamesPeopleAndTheOwner)
{
    book.answer(desktopBook());
    const ContactsMap::ContactInfo info = build();
    // Compares the whole map, so a surplus key fails too. Three cards give five keys, and the
    // owner's card names its handles like any other card.
    EXPECT_EQ(info.names, (std::map<std::string, std::string>{{"+14155550123", "Zelda Quill"},
                                                              {"zelda@example.com", "Zelda Quill"},
                                                              {"+15550100", "Bea Book"},
                                                              {"+14155550199", "Olive Owner"},
                                                              {"olive@example.com", "Olive Owner"}}));
    EXPECT_EQ(info.contactIDs.at("+14155550123"), "book:1");
    EXPECT_EQ(info.avatars.at("olive@example.com").bytes(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(info.ownerIdentifiers, (std::set<std::string>{"+14155550199", "olive@example.com"}));
    EXPECT_EQ(info.ownerName, "Olive M. Owner");
}

TEST_F(ContactsSourcesTest, TheAddressBookAndTheFileTogether)
{
    book.answer(desktopBook());
    writeFile(defaultFile(), fileCard);
    {
        SCOPED_TRACE("the default file");
        const ContactsMap::ContactInfo info = build();
        EXPECT_EQ(info.names.at("+14155550123"), "Zelda Quill");
        EXPECT_EQ(info.names.at("+15550100"), "Bea Book");  // the address book first
        EXPECT_EQ(info.names.at("ann@example.com"), "Ann Doe");
    }
    {
        SCOPED_TRACE("a chosen file in place of the default one");
        writeFile(temp / "chosen.vcf", "BEGIN:VCARD\nFN:Cy Chosen\nTEL:+44 20 7946 0018\nEND:VCARD\n");
        const ContactsMap::ContactInfo info = build(temp / "chosen.vcf");
        EXPECT_EQ(info.names.at("+442079460018"), "Cy Chosen");
        EXPECT_FALSE(info.names.contains("ann@example.com"));
        EXPECT_EQ(info.names.at("+14155550123"), "Zelda Quill");
    }
    {
        SCOPED_TRACE("no address book: the file alone, with no owner");
        // Relies on the default file written at the top of the test. With Bea's card gone, the
        // shared number +15550100 now falls to Ann.
        book.answer(std::nullopt);
        const ContactsMap::ContactInfo info = build();
        EXPECT_EQ(info.names.at("+15550100"), "Ann Doe");
        EXPECT_TRUE(info.ownerIdentifiers.empty());
        EXPECT_EQ(info.ownerName, std::nullopt);
    }
}

TEST_F(ContactsSourcesTest, NeitherAnsweringIsRefusalAndABrokenFileIsAnErrorOnlyAlone)
{
    // No answer has been given to the book and no default file written, so there is no source
    // left.
    EXPECT_THROW(build(), ContactsMap::ContactsError);
    EXPECT_THROW(build(temp / "missing.vcf"), ContactsMap::ContactsError);
    // An address book without a single card is no source of names either.
    book.answer(AddressBook::Reading{});
    EXPECT_THROW(build(), ContactsMap::ContactsError);

    writeFile(temp / "broken.vcf", "this is not a contact card\n");
    std::filesystem::create_directory(temp / "folder.vcf");
    {
        std::ofstream large(temp / "large.vcf", std::ios::binary);
        // Seeking to the limit and writing one byte makes a file one byte longer than allowed,
        // without writing the bytes before it.
        large.seekp(static_cast<std::streamoff>(contactsFileSizeLimit));
        large.put('\n');
    }
    for (const char* name : {"broken.vcf", "folder.vcf", "large.vcf"}) {
        SCOPED_TRACE(name);
        book.answer(std::nullopt);
        EXPECT_ANY_THROW(build(temp / name));
        book.answer(desktopBook());
        // The same file that threw a moment ago is now passed over, and the address book's names
        // still arrive.
        EXPECT_EQ(build(temp / name).names.at("+14155550123"), "Zelda Quill");
    }
}

TEST_F(ContactsSourcesTest, TheFileTheEnvironmentNamesStandsAlone)
{
    book.answer(desktopBook());
    writeFile(temp / "named.vcf", fileCard);
    env.variables["OSTREL_CONTACTS"] = "~/named.vcf";
    // chosen.vcf is never created here. It does no harm, because the variable's file takes its
    // place; the "~" resolves against the HOME set in SetUp.
    const ContactsMap::ContactInfo info = build(temp / "chosen.vcf");
    EXPECT_EQ(info.names.at("+15550100"), "Ann Doe");
    EXPECT_FALSE(info.names.contains("+14155550123"));
    // The address book is not merely outvoted, it is not asked.
    EXPECT_EQ(book.reads, 0);

    env.variables["OSTREL_CONTACTS"] = "~/none.vcf";
    // The book could still answer, but a missing file named by the variable is an error and falls
    // back to nothing.
    EXPECT_THROW(build(), ContactsMap::ContactsError);
}

// One environment has no variables, the other names a runtime directory that holds no socket. Both
// must give no answer; a call that really waited would hold the test for an hour.
TEST(DesktopAddressBookTest, NoSessionBusIsNoAnswerAtOnce)
{
    TempDir temp;
    ostrel::test::FakeEnvironment none;
    ostrel::test::FakeEnvironment noSocket;
    noSocket.variables["XDG_RUNTIME_DIR"] = temp.path().string();
    for (const Environment* environment : {static_cast<const Environment*>(&none), static_cast<const Environment*>(&noSocket)}) {
        // The wait is never reached: nothing is asked.
        const DesktopAddressBook book(*environment, std::chrono::hours(1));
        EXPECT_EQ(book.read({}), std::nullopt);
    }
}
