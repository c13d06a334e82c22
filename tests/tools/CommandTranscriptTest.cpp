// ostrel-kit transcript and scrub over one small home: a one-to-one chat whose bodies hold
// a phone number, a password, a one-time code and a street address, and a group with an
// event.

#include "support/TestSupport.h"
#include "support/TextChecks.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using ostrel::sample::Fixture;
using ostrel::sample::storedNanoseconds;
using ostrel::test::KitRun;
using ostrel::test::runKit;
using ostrel::test::TempDir;

namespace {

// Each test builds a home of its own. The folder is declared first because the database path is
// made from it, and the fixture lives only inside the constructor, so the file is closed before
// `transcript` reads it. No contacts file is passed, which is why people appear under their number
// or address.
struct TranscriptHome {
    TempDir dir;
    std::filesystem::path db = dir / "chat.db";
    static constexpr const char* dana = "chat:chat-dana";
    static constexpr const char* group = "chat:chat-group";

    TranscriptHome()
    {
        Fixture f(db);
        const int64_t d = f.addHandle({.id = "+14155550134"});
        const int64_t s = f.addHandle({.id = "sam@example.com"});
        const int64_t danaChat = f.addChat({.guid = "chat-dana", .chatIdentifier = "+14155550134"}, {d});
        const int64_t groupChat =
            f.addChat({.guid = "chat-group", .style = 43, .chatIdentifier = "chat900", .displayName = "Hikers"},
                      {d, s});
        // Noon unless an hour is given. Each message gets a day of its own, and so its own section
        // in the transcript.
        const auto at = [](int day, int hour = 12) { return storedNanoseconds(2024, 3, day, hour); };
        // Not Dana's own number, so removing phones from the text and from the heading can be
        // checked apart.
        f.addMessage({.guid = "m1", .text = "call me at 650-253-0000", .date = at(1), .handleId = d}, {danaChat});
        f.addMessage({.guid = "m2", .text = "my password: Tr0ub4dor&3x", .date = at(2), .isFromMe = true}, {danaChat});
        f.addMessage({.guid = "m3", .text = "Your verification code is 48213", .date = at(3), .handleId = d},
                     {danaChat});
        f.addMessage({.guid = "m4", .text = "see you at 12 Elm Street", .date = at(4), .isFromMe = true}, {danaChat});
        f.addMessage({.guid = "g1", .text = "trail at nine", .date = at(5), .handleId = s}, {groupChat});
        f.addMessage({.guid = "g2", .date = at(6), .isFromMe = true, .itemType = 1, .otherHandle = d}, {groupChat});
    }

    // Puts the command and the database before the arguments, so these begin with the conversation
    // id. The exit code is left to the caller, since some tests expect a failure.
    KitRun transcript(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"transcript", db.string()});
        return runKit(args);
    }
};

TEST(KitTranscript, PlainTranscript)
{
    const TranscriptHome home;
    const auto run = home.transcript({TranscriptHome::dana});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole output is compared, blank lines included: two between the heading and the first
    // day, one between days. The times and the "(UTC)" in the heading hold only if the command
    // runs in that time zone.
    EXPECT_EQ(run.out,
              "# Messages transcript with +14155550134\n"
              "# 2024-03-01 \u2192 2024-03-04 \u00B7 4 messages \u00B7 0 reactions \u00B7 0 with attachments\n"
              "# Speakers: Me = the account owner, Them = +14155550134\n"
              "# Reactions shown as [Them: \u2764\uFE0F] after the message they target.\n"
              "# Times are local (UTC), 24h. Section headers are calendar days.\n"
              "\n"
              "\n## 2024-03-01 (Fri)\n12:00 Them: call me at 650-253-0000\n"
              "\n## 2024-03-02 (Sat)\n12:00 Me: my password: Tr0ub4dor&3x\n"
              "\n## 2024-03-03 (Sun)\n12:00 Them: Your verification code is 48213\n"
              "\n## 2024-03-04 (Mon)\n12:00 Me: see you at 12 Elm Street\n");
}

TEST(KitTranscript, RemovalsFlagsAndReport)
{
    const TranscriptHome home;
    // Password is left out of the removals on purpose, so that the same run shows a removed code
    // and a password that is merely flagged.
    const auto run = home.transcript({TranscriptHome::dana, "--remove", "phone,email,postalAddress,otp", "--flags", "all",
                                      "--report"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Without a contact the conversation is titled by its phone number, so removing phones must
    // change the heading too.
    EXPECT_TRUE(ostrel::test::hasText(run.out, "# Messages transcript with [redacted]\n"));
    EXPECT_TRUE(ostrel::test::hasText(run.out, "Them: call me at [redacted]\n"));
    EXPECT_TRUE(ostrel::test::hasText(run.out, "Them: Your verification code is [redacted]\n"));
    EXPECT_TRUE(ostrel::test::hasText(run.out, "Me: see you at [redacted]\n"));
    EXPECT_TRUE(ostrel::test::lacksText(run.out, "4155550134"));
    // The flagged password stays in the text (flags mark, they do not remove) and is reported.
    EXPECT_TRUE(ostrel::test::hasText(run.out, "Me: my password: Tr0ub4dor&3x\n"));
    // The range counts from the start of the message, the end not included: "my password: " takes
    // 13 characters and the password 12, which gives [13,25].
    EXPECT_TRUE(ostrel::test::hasText(
        run.out, "{\"guid\":\"m2\",\"category\":\"password\",\"range\":[13,25],\"text\":\"Tr0ub4dor&3x\"}\n"));

    // Flags off: nothing reported.
    const auto quiet = home.transcript({TranscriptHome::dana, "--flags", "none", "--report"});
    EXPECT_TRUE(ostrel::test::lacksText(quiet.out, "{\"guid\""));
}

TEST(KitTranscript, DaysRedactionsAndJsonLines)
{
    const TranscriptHome home;
    // Both end days are included: m2 on the 2nd and m4 on the 4th stay, m1 on the 1st goes.
    // Redacting m3 as a whole drops its line, while m4:0-3 replaces just "see", the characters 0
    // to 2.
    const auto run = home.transcript({TranscriptHome::dana, "--from", "2024-03-02", "--to", "2024-03-04", "--format", "jsonl",
                                      "--redact", "m3", "--redact", "m4:0-3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"d\": \"2024-03-02T12:00:00+00:00\", \"s\": \"Me\", \"m\": \"my password: Tr0ub4dor&3x\"}\n"
              "{\"d\": \"2024-03-04T12:00:00+00:00\", \"s\": \"Me\", \"m\": \"[redacted] you at 12 Elm Street\"}\n");
}

TEST(KitTranscript, AnonymizedGroupWithEvents)
{
    const TranscriptHome home;
    // Anonymizing takes the group's name out of the heading and turns the sender into P1.
    const auto run = home.transcript({TranscriptHome::group, "--anonymize", "--remove", "email"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(ostrel::test::hasText(run.out, "# Messages transcript\n"));
    EXPECT_TRUE(ostrel::test::hasText(run.out, "12:00 P1: trail at nine\n"));
    EXPECT_TRUE(ostrel::test::lacksText(run.out, "sam@example.com"));

    // Without anonymizing, the group keeps its name. The sender's only label was an address that
    // is now removed, so a numbered member stands in for it, and the event line must not show the
    // added person's number either.
    const auto named = home.transcript({TranscriptHome::group, "--remove", "email,phone"});
    EXPECT_TRUE(ostrel::test::hasText(named.out, "# Messages group transcript: \"Hikers\"\n"));
    EXPECT_TRUE(ostrel::test::hasText(named.out, "Member 1: trail at nine"));
    EXPECT_TRUE(ostrel::test::hasText(named.out, "12:00 \u2014 "));  // the event line
    EXPECT_TRUE(ostrel::test::lacksText(named.out, "+1"));
    // The dash after the time marks event lines, so none may be left when events are off.
    const auto quiet = home.transcript({TranscriptHome::group, "--no-events"});
    EXPECT_TRUE(ostrel::test::lacksText(quiet.out, "12:00 \u2014 "));
}

TEST(KitTranscript, BadArguments)
{
    const TranscriptHome home;
    // Wrong format, wrong case, unknown category, month 13, wrong date form, start after end, and
    // a range that runs backwards. Each list has at least three entries, which the failure message
    // below relies on.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {TranscriptHome::dana, "--format", "pdf"},
             {TranscriptHome::dana, "--flags", "Password"},
             {TranscriptHome::dana, "--remove", "phones"},
             {TranscriptHome::dana, "--from", "2024-13-01"},
             {TranscriptHome::dana, "--from", "1.3.2024"},
             {TranscriptHome::dana, "--from", "2024-03-04", "--to", "2024-03-01"},
             {TranscriptHome::dana, "--redact", "m1:5-2"},
         }) {
        const auto run = home.transcript(args);
        EXPECT_EQ(run.exitCode, 2) << args[1] << ' ' << args[2] << ": " << run.err;
    }
    // The arguments are well formed but the conversation does not exist, so the exit code is 1 and
    // not 2.
    const auto missing = home.transcript({"chat:nothing"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "No conversation has the id \"chat:nothing\".\n");
}

TEST(KitScrub, BodyFromStdin)
{
    struct Case {
        std::string list;
        std::string body;
        std::string out;
    };
    // The same body under "all" and "email" shows that a category left out of the list stays
    // untouched. The line break at the end of the code message must survive, and so must the emoji
    // that follows an address.
    const Case cases[] = {
        {"all", "call 650-253-0000 or dana@example.com", "call [redacted] or [redacted]"},
        {"email", "call 650-253-0000 or dana@example.com", "call 650-253-0000 or [redacted]"},
        {"otp", "Your verification code is 48213\n", "Your verification code is [redacted]\n"},
        {"postalAddress", "at 221B Baker Street 🏠", "at [redacted] 🏠"},
        {"none", "call 650-253-0000", "call 650-253-0000"},
    };
    for (const Case& c : cases) {
        // The second argument is the text the command reads from its standard input.
        const auto run = runKit({"scrub", "--remove", c.list}, c.body);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << c.list;
    }
    // The list of removals is required, and an unknown category is an error rather than being
    // ignored.
    EXPECT_EQ(runKit({"scrub"}, "x").exitCode, 2);
    EXPECT_EQ(runKit({"scrub", "--remove", "zip"}, "x").exitCode, 2);
}

}  // namespace
