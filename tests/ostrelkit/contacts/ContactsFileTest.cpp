#include "ostrelkit/contacts/ContactsFile.h"
#include "ostrelkit/contacts/ContactsFileError.h"
#include "ostrelkit/contacts/ContactsMap.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

using namespace ostrel;
using ostrel::test::TempDir;
using ostrel::test::writeFile;

namespace {

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    void set(const char* name, const std::optional<std::string>& value)
    {
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

const std::string oneCard = "BEGIN:VCARD\nN:Doe;Ann\nTEL:555-0100\nEND:VCARD\n";

class ContactsFile : public testing::Test {
protected:
    void SetUp() override
    {
        env.set("HOME", temp.path().string());
        env.set("XDG_DATA_HOME", std::nullopt);
        env.set("OSTREL_CONTACTS", std::nullopt);
    }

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
    Environment env;
};

TEST_F(ContactsFile, ReadsTheFileNamedInTheEnvironmentWithATilde)
{
    writeFile(temp / "mine.vcf", oneCard);
    env.set("OSTREL_CONTACTS", "~/mine.vcf");
    EXPECT_EQ(contactsFilePath(), temp / "mine.vcf");
    EXPECT_TRUE(ContactsMap::requestAccess());
    EXPECT_EQ(ContactsMap::buildContactInfo("US").names.at("+15550100"), "Ann Doe");
}

TEST_F(ContactsFile, DefaultsToTheDataFolder)
{
    EXPECT_EQ(contactsFilePath(), temp / ".local/share/org.ostrel.Ostrel/contacts.vcf");
    env.set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(contactsFilePath(), temp / ".local/share/org.ostrel.Ostrel/contacts.vcf");
    env.set("XDG_DATA_HOME", (temp / "data").string());
    EXPECT_EQ(contactsFilePath(), temp / "data/org.ostrel.Ostrel/contacts.vcf");

    std::filesystem::create_directories(temp / "data/org.ostrel.Ostrel");
    writeFile(temp / "data/org.ostrel.Ostrel/contacts.vcf", oneCard);
    EXPECT_EQ(ContactsMap::buildContactInfo("US").names.size(), 1u);
}

TEST_F(ContactsFile, NoFileMeansAccessDenied)
{
    EXPECT_FALSE(ContactsMap::requestAccess());
    for (const std::optional<std::string>& named : {std::optional<std::string>(), std::optional<std::string>("~/gone.vcf")}) {
        env.set("OSTREL_CONTACTS", named);
        try {
            ContactsMap::buildContactInfo("US");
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
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(contactsFileSizeLimit)), 0);  // sparse
        close(fd);
    }
    using Reason = ContactsFileError::Reason;
    EXPECT_EQ(refusal(temp / "folder"), Reason::notRegularFile);
    EXPECT_EQ(refusal(temp / "fifo"), Reason::notRegularFile);  // and does not wait for a writer
    EXPECT_EQ(refusal(temp / "big.vcf"), Reason::tooLarge);
    EXPECT_EQ(refusal(temp / "missing.vcf"), Reason::missing);

    // The environment's file gets the same refusal, not a silent "no contacts".
    env.set("OSTREL_CONTACTS", (temp / "folder").string());
    EXPECT_FALSE(ContactsMap::requestAccess());
    EXPECT_THROW(ContactsMap::buildContactInfo("US"), ContactsFileError);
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
    std::filesystem::create_symlink(temp / "real.vcf", temp / "link.vcf");
    EXPECT_EQ(ContactsMap::buildContactInfo(temp / "link.vcf", "US").names.size(), 1u);
}

TEST(ExpandTilde, ExpandsOnlyALeadingTilde)
{
    const passwd* root = getpwnam("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(expandTilde("~root/c.vcf"), std::string(root->pw_dir) + "/c.vcf");
    EXPECT_EQ(expandTilde("~no-such-user-here/c.vcf"), "~no-such-user-here/c.vcf");
    EXPECT_EQ(expandTilde("/a/~/b"), "/a/~/b");
    EXPECT_EQ(expandTilde(""), "");
}

}  // namespace
