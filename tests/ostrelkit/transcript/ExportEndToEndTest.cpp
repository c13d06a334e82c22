/*
 * Runs exports from a generated chat.db on disk through to the written text and JSON lines, and
 * checks what comes out. The suite writes one database before its first test, and each test opens
 * it anew, lists the conversations and renders some or all of them. The checks cover planted
 * private data, repeated renders through a cache, and speaker labels in groups. The last two tests
 * leave rendering aside: one covers who closes the database, the other the refusal of a file that
 * lacks a needed table, for which it builds its own file.
 */
#include "support/TranscriptTestSupport.h"
#include "support/TestSupport.h"
#include "support/TextChecks.h"

#include "ostrelkit/conversations/Conversations.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/transcript/ExportCache.h"
#include "ostrelkit/messagesdb/UnsupportedSchemaError.h"
#include "tools/sampledb/Fixture.h"
#include "tools/sampledb/Generator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <sstream>

namespace ostrel {
namespace {

// One small generated history shared by the tests of this file.
class ExportEndToEnd : public test::DefaultZone {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new test::TempDir();
        sample::generate(*folder_ / "chat.db", {.seed = 3, .people = 6, .groups = 2, .messages = 3000});
    }
    // Resetting the pointer leaves no dangling value behind if the suite is set up again in the
    // same process.
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        DefaultZone::SetUp();
        useZone("America/New_York");
    }

    static std::filesystem::path db() { return *folder_ / "chat.db"; }

    // Picks the conversation of the wanted kind with the most messages, leaving out notes to self;
    // on a tie the first one wins. The result refers into the given list, so that list must
    // outlive it. Finding none throws, which fails the test instead of dereferencing null.
    static const Conversation& busiest(const std::vector<Conversation>& all, bool group)
    {
        const Conversation* best = nullptr;
        for (const Conversation& conversation : all)
            if (conversation.isGroup == group && !conversation.isNoteToSelf &&
                (best == nullptr || conversation.messageCount > best->messageCount))
                best = &conversation;
        if (best == nullptr)
            throw std::runtime_error("no such conversation in the sample");
        return *best;
    }

    static Export::Scope everything(bool anonymize)
    {
        Export::Scope scope;
        scope.enabledScrubbers = ScrubberCategorySet::all();
        scope.enabledDetectors = SecretCategorySet::all();
        scope.anonymizeSpeakers = anonymize;
        scope.showSystemEvents = true;
        return scope;
    }

    static inline test::TempDir* folder_ = nullptr;
};

// The speaker of every message line of a text transcript ("HH:mm SPEAKER: body").
std::set<std::string> speakers(const std::string& txt)
{
    // Anchored at the line start, with an optional word of three or four capitals after the time:
    // "09:15 EST Dana: hi" yields "Dana". The name ends at the first colon.
    static const std::regex line(R"(^\d\d:\d\d (?:[A-Z]{3,4} )?([^:\n]+): )");
    std::set<std::string> found;
    std::istringstream in(txt);
    for (std::string text; std::getline(in, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line))
            found.insert(match[1]);
    }
    return found;
}

TEST_F(ExportEndToEnd, EveryConversationWithEveryRemovalAndDetection)
{
    // The generator plants numbers, addresses, e-mail addresses and codes here and there:
    // over all conversations, none of them reaches a transcript.
    Export exporter(db());
    const auto all = Conversations::list(db(), false);
    size_t marks = 0;
    for (const Conversation& chat : all) {
        const auto rendered = exporter.render(chat, {Export::Format::txt, Export::Format::jsonl}, everything(false),
                                              {}, true, false);
        const std::string& txt = *rendered.txt;
        EXPECT_TRUE(test::lacksText(txt, "555-01")) << chat.id;
        EXPECT_TRUE(test::lacksText(txt, "@example.com")) << chat.id;
        // The pattern wants a digit right after "is", so a code replaced by "[redacted]" does not
        // match. The street check below works the same way with the house number.
        EXPECT_FALSE(std::regex_search(txt, std::regex(R"(verification code is \d)"))) << chat.id;
        EXPECT_FALSE(std::regex_search(txt, std::regex(R"(\d (Elm Street|Maple Avenue|Oak Lane|Main Street))")));
        if (!chat.isGroup && !chat.isNoteToSelf) {
            EXPECT_TRUE(test::lacksText(txt, chat.primaryIdentifier)) << chat.id;
        }
        // A render with no messages has no result to count marks in.
        if (rendered.result)
            marks += rendered.result->redactedMarks().size();

        // Every flagged item lies inside its body.
        std::map<std::string, const MessageRecord*> byGuid;
        // The pointers refer to records owned by the rendered value, so the map must not outlive
        // it.
        for (const MessageRecord& record : rendered.records())
            if (record.guid)
                byGuid[*record.guid] = &record;
        for (const DetectedSecret& item : rendered.detected) {
            // Checked before the lookup, because indexing a missing guid would insert a null
            // pointer that the next line dereferences.
            ASSERT_TRUE(byGuid.contains(item.guid));
            EXPECT_LE(item.range.upper, static_cast<int64_t>(toUtf16(byGuid[item.guid]->text).size()));
        }

        // Every JSON line is an object with the date first and a body without removed items.
        std::istringstream lines(*rendered.jsonl);
        size_t count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            // The ordered variant keeps keys as written; the plain json type sorts them, and the
            // check of the first key would then say nothing about the output.
            const auto object = nlohmann::ordered_json::parse(line);
            ASSERT_GE(object.size(), 3u);
            EXPECT_EQ(object.begin().key(), "d");
            EXPECT_TRUE(test::lacksText(object["m"].get<std::string>(), "@example.com"));
        }
        // Not an equality, since a message that is redacted whole leaves no JSON line.
        EXPECT_LE(count, rendered.records().size());
    }
    EXPECT_GE(marks, 8u);  // at least two of each of the four planted kinds
}

TEST_F(ExportEndToEnd, CachedRenderOfTheBusiestChat)
{
    Export exporter(db());
    const auto all = Conversations::list(db(), false);
    const Conversation& chat = busiest(all, false);
    ExportCache cache;
    const auto first = exporter.render(chat, {Export::Format::txt}, everything(false), {}, true, false, &cache);
    // Also makes sure that the fourth record, used below, exists.
    ASSERT_GT(first.messageCount, 50);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(first.txt->rfind("# Messages transcript with ", 0), 0u);
    const auto again = exporter.render(chat, {Export::Format::txt}, everything(false), {}, true, false, &cache);
    EXPECT_EQ(again.txt, first.txt);
    EXPECT_EQ(again.detected, first.detected);

    // One more redaction changes exactly one body.
    RedactionSet manual;
    // The count below rises by exactly one only if this message has no mark yet and no later
    // message quotes it. A change of seed or sample size may pick a message for which that does
    // not hold.
    manual.add({*first.records()[3].guid, std::nullopt});
    const auto third = exporter.render(chat, {Export::Format::txt}, everything(false), manual, true, false, &cache);
    EXPECT_EQ(third.result->redactedMarks().size(), first.result->redactedMarks().size() + 1);
}

TEST_F(ExportEndToEnd, GroupAnonymizedAndNot)
{
    Export exporter(db());
    const auto all = Conversations::list(db(), false);
    const Conversation& group = busiest(all, true);

    const auto named = exporter.render(group, {Export::Format::txt}, everything(false), {}, true, false);
    EXPECT_EQ(named.txt->rfind("# Messages group transcript: \"", 0), 0u) << named.txt->substr(0, 200);
    // Without contacts the members are numbers: every one became a neutral label.
    for (const std::string& speaker : speakers(*named.txt))
        EXPECT_TRUE(speaker == "Me" || speaker.rfind("Member ", 0) == 0 || speaker == "Unknown sender") << speaker;
    EXPECT_TRUE(test::lacksText(*named.txt, "# Participants: Me = the account owner \u00B7 +"));

    const auto anonymous = exporter.render(group, {Export::Format::txt}, everything(true), {}, true, false);
    EXPECT_EQ(anonymous.txt->rfind("# Messages transcript\n", 0), 0u);
    // The whole label has to match, so a name with an alias inside it would fail.
    for (const std::string& speaker : speakers(*anonymous.txt))
        EXPECT_TRUE(std::regex_match(speaker, std::regex("P[0-9]+"))) << speaker;
    EXPECT_EQ(anonymous.messageCount, named.messageCount);
}

TEST_F(ExportEndToEnd, OwnedAndBorrowedDatabases)
{
    ChatDatabase database(db());
    {
        // An export built on an open database only borrows it: neither close() nor the end of this
        // block may close the caller's connection.
        Export borrowed(database);
        borrowed.close();
    }
    EXPECT_NO_THROW(database.counts());  // still open

    // Built from a path, the export owns its connection. Closing it twice is harmless, and using
    // it afterwards throws.
    Export owned(db());
    EXPECT_NO_THROW(owned.database().counts());
    owned.close();
    owned.close();
    EXPECT_ANY_THROW(owned.database().counts());
}

TEST(ExportDatabase, RefusesAFileWithoutTheMessageTable)
{
    test::TempDir folder;
    {
        // The inner block destroys the fixture before the export opens the same file. The refusal
        // is expected from the constructor, not from a first render.
        sample::Fixture fixture(folder / "chat.db");
        fixture.exec("DROP TABLE message");
    }
    EXPECT_THROW(Export exporter(folder / "chat.db"), UnsupportedSchemaError);
}

}  // namespace
}  // namespace ostrel
