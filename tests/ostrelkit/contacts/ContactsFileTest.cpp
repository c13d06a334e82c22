/*
 * Tests how the contacts file is found, opened and refused. Each fixture test has its own
 * temporary folder, which a fake environment presents as HOME, so the default path and a leading
 * tilde land inside it. The tests go through contactsFilePath and readContactsFile as well as
 * ContactsMap, to check the path, the reason for a refusal and what callers get. The tilde test
 * uses the process's environment and the system's user database instead.
 */
#include "ostrelkit/contacts/ContactsFile.h"
#include "ostrelkit/contacts/ContactsFileError.h"
#include "ostrelkit/contacts/ContactsMap.h"

#include "support/FakeEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>


using namespace ostrel;
using ostrel::test::TempDir;
using ostrel::test::writeFile;

namespace {

// Read for region US, the number 555-0100 becomes the key +15550100, and the name parts Doe;Ann
// become Ann Doe.
const std::string oneCard = "BEGIN:VCARD\nN:Doe;Ann\nTEL:555-0100\nEND:VCARD\n";

class ContactsFile : public testing::Test {
protected:
    void SetUp() override { set("HOME", temp.path().string()); }

    // An empty optional erases the variable, so a test can return to the default path rather than
    // name an empty one.
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            env.variables[name] = *value;
        else
            env.variables.erase(name);
    }

    // Returns why readContactsFile refused the path. If the file is read after all, the failure is
    // recorded and unreadable is returned only because a value is needed; no test here expects it.
    ContactsFileError::Reason refusal(const std::filesystem::path& path)
    {
        try {
            readContactsFile(path);
        } catch (const ContactsFileError& error) {
            return error.reason();
        }
        ADD_FAILURE() << path << " was read";
        return ContactsFileError::Reason::unreadable;
    }

    TempDir temp;
    ostrel::test::FakeEnvironment env;
};

TEST_F(ContactsFile, ReadsTheFileNamedInTheEnvironmentWithATilde)
{
    writeFile(temp / "mine.vcf", oneCard);
    set("OSTREL_CONTACTS", "~/mine.vcf");
    EXPECT_EQ(contactsFilePath(env), temp / "mine.vcf");
    EXPECT_TRUE(ContactsMap::requestAccess(env));
    EXPECT_EQ(ContactsMap::buildContactInfo("US", env).names.at("+15550100"), "Ann Doe");
}

TEST_F(ContactsFile, DefaultsToTheDataFolder)
{
    EXPECT_EQ(contactsFilePath(env), temp / ".local/share/org.ostrel.Ostrel/contacts.vcf");
    set("XDG_DATA_HOME", "relative/ignored");
    // A relative XDG_DATA_HOME is ignored, so the default under HOME still applies; the absolute
    // one below replaces it.
    EXPECT_EQ(contactsFilePath(env), temp / ".local/share/org.ostrel.Ostrel/contacts.vcf");
    set("XDG_DATA_HOME", (temp / "data").string());
    EXPECT_EQ(contactsFilePath(env), temp / "data/org.ostrel.Ostrel/contacts.vcf");

    std::filesystem::create_directories(temp / "data/org.ostrel.Ostrel");
    writeFile(temp / "data/org.ostrel.Ostrel/contacts.vcf", oneCard);
    EXPECT_EQ(ContactsMap::buildContactInfo("US", env).names.size(), 1u);
}

TEST_F(ContactsFile, NoFileMeansAccessDenied)
{
    EXPECT_FALSE(ContactsMap::requestAccess(env));
    // First no file is named and the default one is absent, then the named one is absent. Both
    // must give the same error.
    for (const std::optional<std::string>& named : {std::optional<std::string>(), std::optional<std::string>("~/gone.vcf")}) {
        set("OSTREL_CONTACTS", named);
        try {
            ContactsMap::buildContactInfo("US", env);
            ADD_FAILURE() << "no error";
        } catch (const ContactsMap::ContactsError& error) {
            EXPECT_EQ(error.code(), ContactsMap::ContactsError::Code::accessDenied);
            EXPECT_STREQ(error.what(),
                         "Contacts access denied. Put a readable vCard file at "
                         "~/.local/share/org.ostrel.Ostrel/contacts.vcf (under $XDG_DATA_HOME when that is set) "
                         "or name one in OSTREL_CONTACTS.");
        }
    }
}

TEST_F(ContactsFile, RefusesAnythingButARegularFileUnder64MiB)
{
    std::filesystem::create_directory(temp / "folder");
    ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
    {
        const int fd = open((temp / "big.vcf").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // The size equals the limit exactly and must already be refused, since the bound is
        // exclusive.
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(contactsFileSizeLimit)), 0);  // sparse
        close(fd);
    }
    using Reason = ContactsFileError::Reason;
    EXPECT_EQ(refusal(temp / "folder"), Reason::notRegularFile);
    EXPECT_EQ(refusal(temp / "fifo"), Reason::notRegularFile);  // and does not wait for a writer
    EXPECT_EQ(refusal(temp / "big.vcf"), Reason::tooLarge);
    EXPECT_EQ(refusal(temp / "missing.vcf"), Reason::missing);

    // The environment's file gets the same refusal, not a silent "no contacts".
    set("OSTREL_CONTACTS", (temp / "folder").string());
    // For a folder requestAccess just answers false; the reason comes from buildContactInfo, as a
    // ContactsFileError and not the ContactsError that a missing file gives.
    EXPECT_FALSE(ContactsMap::requestAccess(env));
    EXPECT_THROW(ContactsMap::buildContactInfo("US", env), ContactsFileError);
    try {
        readContactsFile(temp / "big.vcf");
    } catch (const ContactsFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The contacts file " + (temp / "big.vcf").string() + " is too large: it must be smaller than 64 MiB.");
    }
}

TEST_F(ContactsFile, FollowsALinkToARegularFile)
{
    writeFile(temp / "real.vcf", oneCard);
    // The regular-file rule is applied to the link's target, not to the link itself.
    std::filesystem::create_symlink(temp / "real.vcf", temp / "link.vcf");
    EXPECT_EQ(ContactsMap::buildContactInfo(temp / "link.vcf", "US").names.size(), 1u);
}

TEST(ExpandTilde, ExpandsOnlyALeadingTilde)
{
    const passwd* root = getpwnam("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(expandTilde("~root/c.vcf", Environment::process()), std::string(root->pw_dir) + "/c.vcf");
    // An unknown user name leaves the path as it was, with no error and no fallback to HOME.
    EXPECT_EQ(expandTilde("~no-such-user-here/c.vcf", Environment::process()), "~no-such-user-here/c.vcf");
    EXPECT_EQ(expandTilde("/a/~/b", Environment::process()), "/a/~/b");
    EXPECT_EQ(expandTilde("", Environment::process()), "");
}

}  // namespace
