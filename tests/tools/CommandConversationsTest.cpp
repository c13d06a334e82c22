// The conversations subcommand on a generated home with its contacts file.

#include "support/JsonLines.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"
#include "tools/sampledb/Generator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using ostrel::test::jsonLines;
using ostrel::test::runKit;
using ostrel::test::TempDir;
using Json = nlohmann::json;

namespace {

// 20 people: the generator leaves people 4 and 13 out of the contacts file, and the card
// of person 19 spells the address with an accent the address in Messages lacks (names are
// never folded); people 1, 6, 11 and 16 write from a number and an address; four group chats, the first with a twin
// on the same group id, the second a twin with the same members, the third a successor
// with one member more.
struct GeneratedHome {
    TempDir dir;
    std::filesystem::path db = dir / "chat.db";
    std::filesystem::path vcf = dir / "contacts.vcf";
    static constexpr int people = 20;
    static constexpr int groups = 4;

    GeneratedHome()
    {
        ostrel::sample::generate(db, {.seed = 3, .people = people, .groups = groups, .messages = 3000}, vcf);
    }

    std::vector<Json> list(const std::string& stitch) const
    {
        const auto run =
            runKit({"conversations", db.string(), "--contacts", vcf.string(), "--stitch", stitch, "--region", "US"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return jsonLines(run.out);
    }
};

std::vector<Json> only(const std::vector<Json>& list, bool groups)
{
    std::vector<Json> out;
    for (const Json& c : list)
        if (c["isGroup"] == groups)
            out.push_back(c);
    return out;
}

}  // namespace

TEST(CommandConversations, GeneratedHomeWithContacts)
{
    const GeneratedHome home;
    const auto fuzzy = home.list("fuzzy");
    const auto exact = home.list("exact");

    // List order: newest first, equal dates by id.
    for (size_t i = 1; i < fuzzy.size(); ++i) {
        const auto& a = fuzzy[i - 1];
        const auto& b = fuzzy[i];
        EXPECT_TRUE(a["lastMessageDate"] > b["lastMessageDate"] ||
                    (a["lastMessageDate"] == b["lastMessageDate"] && a["id"] < b["id"]))
            << a["id"] << " before " << b["id"];
    }

    // One conversation per person across handles and services, and one note to self.
    const auto people = only(fuzzy, false);
    EXPECT_EQ(people.size(), static_cast<size_t>(GeneratedHome::people) + 1);
    std::set<std::string> seenIdentifiers;
    int bothKinds = 0, named = 0, numbers = 0, notes = 0;
    for (const Json& c : people) {
        bool phone = false, mail = false;
        for (const std::string id : c["identifiers"]) {
            EXPECT_TRUE(seenIdentifiers.insert(id).second) << id << " in two conversations";
            (id.find('@') != std::string::npos ? mail : phone) = true;
        }
        bothKinds += phone && mail;
        if (c["isNoteToSelf"]) {
            ++notes;
            EXPECT_EQ(c["identifiers"], Json::array({ostrel::sample::ownerPhone}));
        } else if (c["isContact"]) {
            ++named;
            EXPECT_NE(c["displayName"], c["primaryIdentifier"]);
            EXPECT_TRUE(c["participants"].empty());
        } else {
            ++numbers;
            EXPECT_EQ(c["displayName"], c["primaryIdentifier"]);
        }
    }
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(numbers, 3);
    EXPECT_EQ(named, GeneratedHome::people - 3);
    EXPECT_EQ(bothKinds, 4);

    // The twins are joined in both modes; the successor is stitched only in the fuzzy one.
    const auto exactGroups = only(exact, true);
    const auto fuzzyGroups = only(fuzzy, true);
    EXPECT_EQ(exactGroups.size(), static_cast<size_t>(GeneratedHome::groups) + 1);
    EXPECT_EQ(fuzzyGroups.size(), static_cast<size_t>(GeneratedHome::groups));
    const auto twoChats = [](const std::vector<Json>& groups) {
        int count = 0;
        for (const Json& g : groups)
            count += g["chatIDs"].size() == 2;
        return count;
    };
    EXPECT_EQ(twoChats(exactGroups), 2);
    EXPECT_EQ(twoChats(fuzzyGroups), 3);
    for (const Json& g : fuzzyGroups) {
        EXPECT_FALSE(g["participants"].empty());
        EXPECT_TRUE(g["isContact"] == false && g["isNoteToSelf"] == false);
        for (const Json& p : g["participants"])
            EXPECT_TRUE(p["label"].is_string()) << "contacts given: every member is labelled";
    }
}

TEST(CommandConversations, WithoutContactsNumbersAreShown)
{
    const GeneratedHome home;
    const auto run = runKit({"conversations", home.db.string(), "--region", "US"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const Json& c : jsonLines(run.out)) {
        EXPECT_FALSE(c["isContact"]);
        if (!c["isGroup"]) {
            EXPECT_EQ(c["displayName"], c["primaryIdentifier"]);
        }
        for (const Json& p : c["participants"])
            EXPECT_TRUE(p["label"].is_null());
    }
}

TEST(CommandConversations, FieldsOfOneConversation)
{
    TempDir dir;
    {
        ostrel::sample::Fixture f(dir / "chat.db");
        const int64_t ann = f.addHandle({.id = "+15550000001"});
        const int64_t chat = f.addChat({.guid = "one-ann", .chatIdentifier = "+15550000001"}, {ann});
        f.addMessage({.text = "hi", .date = ostrel::sample::storedSeconds(2024, 3, 1, 12, 0, 5), .handleId = ann},
                     {chat});
    }
    const auto run = runKit({"conversations", (dir / "chat.db").string(), "--region", "US"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"id\":\"chat:one-ann\",\"displayName\":\"+15550000001\",\"chatIDs\":[1],\"targetHandles\":[1],"
              "\"identifiers\":[\"+15550000001\"],\"lastMessageDate\":\"2024-03-01T12:00:05Z\",\"messageCount\":1,"
              "\"primaryIdentifier\":\"+15550000001\",\"isContact\":false,\"isGroup\":false,\"participants\":[],"
              "\"groupName\":null,\"legacyIDs\":[\"+15550000001\"],\"chatGUIDs\":[\"one-ann\"],"
              "\"firstMessageDate\":null,\"ownerHandles\":[],\"isNoteToSelf\":false}\n");
}

TEST(CommandConversations, Refusals)
{
    TempDir dir;
    {
        ostrel::sample::Fixture f(dir / "old.db");
        f.exec("DROP TABLE chat");
    }
    const auto refused = runKit({"conversations", (dir / "old.db").string()});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "Unsupported Messages database — missing chat (missing table)\n");

    EXPECT_EQ(runKit({"conversations", (dir / "old.db").string(), "--stitch", "loose"}).exitCode, 2);
    EXPECT_EQ(runKit({"conversations", (dir / "none.db").string()}).exitCode, 1);
}
