// A database of the same people and chats copied over the loaded one in place (the same
// file written anew, as cp does): the loaded connection reads the new file from then on,
// its list and a conversation's messages alike, never the one from the other.

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/messagesdb/ChatDatabase.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Generator.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace ostrel;
using ostrel::test::TempDir;
namespace Loader = ostrel::ConversationLoader;

// Named, so that a build that batches the test files does not mix these with others.
namespace copiedover {
namespace {

const Conversation& named(const std::vector<Conversation>& list, const std::string& name)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const Conversation& c) { return c.displayName == name; });
    if (found == list.end())
        throw std::runtime_error("no conversation named " + name);
    return *found;
}

// As cp writes over a file that is there: the same file, emptied, then filled.
void copyInPlace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    const std::vector<uint8_t> bytes = test::readFile(from);
    const int fd = ::open(to.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

}  // namespace

TEST(ConversationLoaderCopiedOver, TheListAndTheConversationsFollowTheNewFile)
{
    TempDir home;
    const std::filesystem::path db = MessagesAccess::chatDBURL(home.path());
    std::filesystem::create_directories(db.parent_path());
    const std::filesystem::path contacts = home / "contacts.vcf";
    sample::generate(db, {.seed = 7, .messages = 5000}, contacts);
    // The same people and chats, a longer history.
    const std::filesystem::path later = home / "later.db";
    sample::generate(later, {.seed = 7, .messages = 9000});
    const Loader::Source source{.database = db, .contactsFile = contacts, .region = "US"};

    const Loader::Result loaded = Loader::load(GroupStitch::fuzzy, source);
    const int64_t before = named(loaded.conversations, "Grace Patel").messageCount;
    const ConversationReader reader{*loaded.db, loaded.resolvedLabels};
    const ConversationReader::Read first = reader.read(named(loaded.conversations, "Grace Patel"), true);
    EXPECT_FALSE(first.records.empty());

    copyInPlace(later, db);
    const Loader::Result fresh = Loader::load(GroupStitch::fuzzy, source);
    const int64_t after = named(fresh.conversations, "Grace Patel").messageCount;
    ASSERT_NE(after, before) << "the two files must differ for the test to tell them apart";

    const std::vector<Conversation> list =
        Conversations::list(*loaded.db, true, loaded.contacts, loaded.people.contactIDs, loaded.people.ownerIdentifiers,
                            GroupStitch::fuzzy, "US");
    EXPECT_EQ(list, fresh.conversations) << "the loaded connection's list is the new file's";
    const Conversation& grace = named(list, "Grace Patel");
    EXPECT_EQ(grace.messageCount, after);
    const ConversationReader freshReader{*fresh.db, fresh.resolvedLabels};
    const ConversationReader::Read again = reader.read(grace, true);
    EXPECT_NE(again, first);
    EXPECT_EQ(again, freshReader.read(grace, true)) << "the loaded connection's messages are the new file's";
}

}  // namespace copiedover
