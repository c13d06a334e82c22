/*
 * Checks the words of a conversation's row: its title, short date, message count and the label
 * read aloud. Small builders make people and groups, and the fixture fixes locale, time zone and
 * the present moment, so results do not depend on the machine or the day of the run.
 */
#include "app/page/ConversationRowText.h"

#include "ostrelkit/base/IsoDate.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// The parsed result is dereferenced unchecked, so the text must be a valid date.
Date at(const char* iso)
{
    return *parseIsoDate(iso);
}

Conversation person(std::string name, bool contact, int64_t messages, Date last)
{
    Conversation conversation;
    // The id copies the name first, because the next line moves it away.
    conversation.id = "person:" + name;
    conversation.displayName = std::move(name);
    conversation.isContact = contact;
    conversation.messageCount = messages;
    conversation.lastMessageDate = last;
    return conversation;
}

Conversation group(std::optional<std::string> name, std::vector<std::string> labels, int64_t messages, Date last)
{
    // Every group gets the display name "chat123", so a title that fell back to it would fail the
    // cases below.
    Conversation conversation = person("chat123", false, messages, last);
    conversation.isGroup = true;
    conversation.groupName = std::move(name);
    int64_t handle = 1;
    // Handles count up from 1 to stay distinct, and the "x" makes an identifier differ from its
    // label, so a title built from identifiers would show.
    for (std::string& label : labels)
        conversation.participants.push_back(Participant::member({.handleID = handle++, .identifier = "x" + label, .label = label}));
    return conversation;
}

class RowTextTest : public ::testing::Test {
protected:
    // Declared before the text, which is built from it: members are initialised in order and
    // destroyed in reverse.
    std::unique_ptr<icu::TimeZone> zone{icu::TimeZone::createTimeZone("America/New_York")};
    ConversationRowText text{icu::Locale("en", "US"), *zone};
    Date now = at("2026-03-10T15:00:00Z");
};

}  // namespace

TEST_F(RowTextTest, TitleByKindOfConversation)
{
    const Date last = at("2026-03-05T12:00:00Z");
    struct Case {
        const char* what;
        Conversation conversation;
        std::string title;
    };
    // The contact flag alone decides whether the same number is reformatted. Of five members three
    // are named, and 5 - 3 gives "+2".
    const Case cases[] = {
        {"a contact keeps its name", person("Ann Lee", true, 3, last), "Ann Lee"},
        {"a bare US number is made readable", person("+15551234567", false, 3, last), "(555) 123-4567"},
        {"a contact named like a number stays", person("+15551234567", true, 3, last), "+15551234567"},
        {"an address stays", person("ann@example.com", false, 3, last), "ann@example.com"},
        {"a named group", group("Book Club", {"Ann", "Bo"}, 3, last), "Book Club"},
        {"an unnamed group lists its members", group(std::nullopt, {"Ann", "Bo", "Cy", "Di", "Ed"}, 3, last),
         "Ann, Bo, Cy +2"},
    };
    for (const Case& c : cases) {
        const std::string title = ConversationRowText::title(c.conversation);
        SCOPED_TRACE(std::string(c.what) + ": " + title);
        EXPECT_EQ(title, c.title);
    }
}

TEST_F(RowTextTest, ShortDateAndCount)
{
    struct Case {
        const char* date;
        const char* text;
    };
    // The year shows when it differs from that of the present moment. At UTC-5, 03:00 on January 1
    // is 22:00 on December 31, 2025.
    const Case cases[] = {
        {"2026-03-05T12:00:00Z", "Mar 5"},
        // This morning: its month and day, never a time.
        {"2026-03-10T13:00:00Z", "Mar 10"},
        {"2024-03-05T12:00:00Z", "3/5/24"},
        // New Year's Eve in New York is already the next year in UTC: the zone decides.
        {"2026-01-01T03:00:00Z", "12/31/25"},
    };
    for (const Case& c : cases) {
        const std::string shown = text.shortDate(at(c.date), now);
        SCOPED_TRACE(std::string(c.date) + " gave " + shown);
        EXPECT_EQ(shown, c.text);
    }
    EXPECT_EQ(text.count(1), "1 message");
    EXPECT_EQ(text.count(0), "0 messages");
    EXPECT_EQ(text.count(1204), "1,204 messages");
}

TEST_F(RowTextTest, AccessibleLabelJoinsTitleGroupSecondLineAndDay)
{
    // The label spells the month out, and a snippet takes the place of the count.
    const Conversation club = group("Book Club", {"Ann", "Bo"}, 1204, at("2026-03-05T12:00:00Z"));
    EXPECT_EQ(text.accessibleLabel(club, std::nullopt, now), "Book Club, group, 1,204 messages, March 5");
    const Conversation ann = person("Ann Lee", true, 1, at("2024-03-05T12:00:00Z"));
    EXPECT_EQ(text.accessibleLabel(ann, std::nullopt, now), "Ann Lee, 1 message, March 5, 2024");
    EXPECT_EQ(text.accessibleLabel(ann, std::string("\u2026see you at the lake\u2026"), now),
              "Ann Lee, \u2026see you at the lake\u2026, March 5, 2024");
    // An empty snippet is no snippet.
    EXPECT_EQ(text.accessibleLabel(ann, std::string(), now), "Ann Lee, 1 message, March 5, 2024");
}
