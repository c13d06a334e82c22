/*
 * Checks what AppMessage makes of payloads that KeyedArchiveWriter builds in memory, so no sample
 * files are needed. The token tests go through the token() helper and compare the bracketed text
 * for a bundle identifier and payload. The poll tests read titles, options and votes back out of
 * the data URL in the archive, with pollWithUrl() supplying malformed ones. The last tests fix how
 * text is flattened to one line and cut.
 */
#include "ostrelkit/archives/AppMessage.h"

#include "ostrelkit/base/Base64.h"
#include "tools/sampledb/KeyedArchiveWriter.h"

#include <gtest/gtest.h>

using ostrel::AppMessage;
using ostrel::sample::Blob;
using ostrel::sample::KeyedArchiveWriter;

namespace {

const std::string extensionPrefix = "com.apple.messages.MSMessageExtensionBalloonPlugin:0000000000:";
const std::string polls = extensionPrefix + "com.apple.messages.Polls";

// Keeps an absent payload apart from one that is present but unreadable: the first is passed on as
// nullopt, the second as a span. The span only borrows the bytes, which outlive the call.
std::optional<std::string> token(const std::string& bundle, const std::optional<Blob>& payload)
{
    if (!payload)
        return AppMessage::token(bundle, std::nullopt);
    return AppMessage::token(bundle, std::span<const uint8_t>(*payload));
}

// An archive whose root holds nothing but the URL, so whether a poll is found depends on the URL
// alone.
Blob pollWithUrl(const std::string& url)
{
    KeyedArchiveWriter writer;
    const auto root = writer.dictionary({{writer.string("URL"), writer.url(url)}});
    return writer.finish(root);
}

}  // namespace

TEST(AppMessage, TokenRulesInOrder)
{
    const Blob app = KeyedArchiveWriter::appPayload("GamePigeon", "Dots & Boxes", "Your move.");
    const Blob checkIn = KeyedArchiveWriter::appPayload("Check\u00a0In", "Check\u00a0In: Ended", std::nullopt);
    const Blob pay = KeyedArchiveWriter::appPayload("Apple\u00a0Pay", "Sent $5 with Apple\u00a0Pay.", std::nullopt);
    // With no caption, the third text stands in and its line break becomes "; ", giving "Home; 37
    // Photos". When both are present, as in app above, the caption is used and "Your move." is
    // left out.
    const Blob captionOnly = KeyedArchiveWriter::appPayload("Photos", std::nullopt, "Home\n37 Photos");
    // Blank texts count as absent, so the token is the name without empty parentheses.
    const Blob nameOnly = KeyedArchiveWriter::appPayload("Photos", "   ", "");
    const Blob noName = KeyedArchiveWriter::appPayload(std::nullopt, "Something", std::nullopt);
    const Blob garbage{1, 2, 3};

    // The bundle identifier decides first: a link gives no token even with a payload that names an
    // app, and its case doesn't matter. Payment, check-in and poll bundles fall back to their
    // fixed label when the payload is absent or garbage, other apps to "[app message]".
    // Non-breaking spaces in the payload come out as plain ones.
    const struct {
        std::string bundle;
        std::optional<Blob> payload;
        std::optional<std::string> token;
    } cases[] = {
        {"com.apple.messages.URLBalloonProvider", app, std::nullopt},
        {"COM.APPLE.MESSAGES.URLBALLOONPROVIDER", std::nullopt, std::nullopt},
        {extensionPrefix + "com.apple.Handwriting.HandwritingProvider", app, "[handwritten message]"},
        {"com.apple.DigitalTouchBalloonProvider", std::nullopt, "[Digital Touch]"},
        {extensionPrefix + "com.apple.findmy.FindMyMessagesApp", app, "[shared location]"},
        {extensionPrefix + "com.apple.PassbookUIService.PeerPaymentMessagesExtension", pay,
         "[Apple Pay: Sent $5 with Apple Pay.]"},
        {extensionPrefix + "com.apple.PassbookUIService.PeerPaymentMessagesExtension", garbage, "[Apple Pay]"},
        {extensionPrefix + "com.apple.SafetyMonitorApp.SafetyMonitorMessages", checkIn, "[Check In: Ended]"},
        {extensionPrefix + "com.apple.SafetyMonitorApp.SafetyMonitorMessages", std::nullopt, "[Check In]"},
        {polls, std::nullopt, "[poll]"},
        {polls, garbage, "[poll]"},
        {extensionPrefix + "com.gamerdelights.gamepigeon.ext", app, "[app: GamePigeon (Dots & Boxes)]"},
        {extensionPrefix + "com.apple.mobileslideshow.PhotosMessagesApp", captionOnly, "[app: Photos (Home; 37 Photos)]"},
        {extensionPrefix + "com.apple.mobileslideshow.PhotosMessagesApp", nameOnly, "[app: Photos]"},
        {extensionPrefix + "com.example.app", noName, "[app message]"},
        {extensionPrefix + "com.example.app", std::nullopt, "[app message]"},
        {extensionPrefix + "com.example.app", garbage, "[app message]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(token(c.bundle, c.payload), c.token) << c.bundle;
}

TEST(AppMessage, PollTokensShowTitleAndOptions)
{
    // Title and options are cleaned before they are joined, and blank ones are dropped. In the
    // last row "Two\nlines" becomes "Two; lines", the option holding only spaces vanishes, and
    // "Last" follows after a single slash. Without a title the options stand without parentheses.
    const struct {
        std::string title;
        std::vector<std::pair<std::string, std::string>> options;
        std::string token;
    } cases[] = {
        {"Dinner?", {{"a", "Pizza"}, {"b", "Tacos"}}, "[poll: Dinner? (Pizza / Tacos)]"},
        {"", {{"a", "Pizza"}, {"b", "Tacos"}}, "[poll: Pizza / Tacos]"},
        {"Dinner?", {}, "[poll: Dinner?]"},
        {"", {}, "[poll]"},
        {"  ", {{"a", "   "}}, "[poll]"},
        {"Plan", {{"a", "Two\nlines"}, {"b", "\u00a0 "}, {"c", "Last"}}, "[poll: Plan (Two; lines / Last)]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(token(polls, KeyedArchiveWriter::pollPayload(c.title, c.options)), c.token) << c.token;
}

TEST(AppMessage, PollAndVotesReadTheDataUrl)
{
    const Blob payload =
        KeyedArchiveWriter::pollPayload("Where?", {{"id-1", "Here"}, {"id-2", "There"}}, {"id-2", "id-1"});
    const auto poll = AppMessage::poll(payload);
    ASSERT_TRUE(poll);
    EXPECT_EQ(*poll, (AppMessage::Poll{"Where?", {{"id-1", "Here"}, {"id-2", "There"}}}));
    // Votes keep the order in which they were written, not the order of the options.
    EXPECT_EQ(AppMessage::votes(payload), (std::vector<std::string>{"id-2", "id-1"}));
    EXPECT_TRUE(AppMessage::votes(KeyedArchiveWriter::pollPayload("Where?", {{"id-1", "Here"}})).empty());
}

TEST(AppMessage, BadDataUrlsGiveNoPoll)
{
    const auto encode = [](const std::string& json) {
        return ostrel::Base64::encode(std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    };
    // Trailing spaces make the encoded text end in padding.
    const std::string good = R"({"item":{"orderedPollOptions":[{"optionIdentifier":"a","text":"A"}]}} )";
    // One byte left over after the groups of three makes the encoding end in "==". The unpadded
    // row relies on this: without any '=' find() would return npos, substr() would keep the whole
    // text, and the row would equal the valid "no query" one.
    ASSERT_EQ(good.size() % 3, 1u);
    const struct {
        const char* name;
        std::string url;
        bool poll;
    } cases[] = {
        {"good", "data:," + encode(good) + "?v=1", true},
        {"no query", "data:," + encode(good), true},
        {"not a data url", "https://example.org/?" + encode(good), false},
        {"unpadded base64", "data:," + encode(good).substr(0, encode(good).find('=')), false},
        {"not JSON", "data:," + encode("{nope"), false},
        {"JSON array", "data:," + encode("[1,2]"), false},
        {"item not an object", "data:," + encode(R"({"item":[]})"), false},
        {"options not objects", "data:," + encode(R"({"item":{"orderedPollOptions":[1]}})"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppMessage::poll(pollWithUrl(c.url)).has_value(), c.poll) << c.name;

    // An option without an identifier or text is skipped, the poll still stands.
    const auto partial = AppMessage::poll(pollWithUrl(
        "data:," + encode(R"({"item":{"title":"T","orderedPollOptions":[{"text":"A"},{"optionIdentifier":"b","text":"B"}]}})")));
    ASSERT_TRUE(partial);
    EXPECT_EQ(*partial, (AppMessage::Poll{"T", {{"b", "B"}}}));
}

TEST(AppMessage, CleanMakesOneShortLine)
{
    const std::string long250(250, 'n');
    const std::string cut200 = std::string(200, 'n') + "\u2026";
    // Each flag is two code points, 8 bytes in UTF-8. The limit of 200 counts whole flags, so 201
    // of them are cut after 200 * 8 = 1600 bytes and never inside a flag.
    const std::string flags = [] {
        std::string text;
        for (int i = 0; i < 201; ++i)
            text += "\U0001F1EB\U0001F1F7";  // one character, four code units
        return text;
    }();
    // Ends are trimmed, and text with nothing else left gives nullopt. Each line break inside
    // becomes "; ", with "\r\n" counting as one. Lines in between aren't trimmed: the single space
    // in "a\n \nb" survives between two separators. Exactly 200 characters stay whole; the
    // ellipsis comes on top of the 200 when text is cut.
    const struct {
        std::optional<std::string> text;
        std::optional<std::string> cleaned;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \t\u00a0\u3000 ", std::nullopt},
        {"\n\r\n\u2028", std::nullopt},
        {"  Hello\u00a0world  ", "Hello world"},
        {"one\r\ntwo\u2029three\u0085four\x0b" "five", "one; two; three; four; five"},
        {"a\n \nb", "a;  ; b"},
        {long250, cut200},
        {std::string(200, 'n'), std::string(200, 'n')},
        {flags, [&] { return flags.substr(0, 200 * 8) + "\u2026"; }()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppMessage::clean(c.text), c.cleaned) << c.text.value_or("(none)");
}

TEST(AppMessage, LongAppNamesAreCut)
{
    // The limit applies to the name alone, so the brackets and the "app: " label come on top of
    // its 200 characters and the ellipsis.
    const Blob payload = KeyedArchiveWriter::appPayload(std::string(250, 'A'), std::nullopt, std::nullopt);
    EXPECT_EQ(token(extensionPrefix + "com.example.app", payload), "[app: " + std::string(200, 'A') + "\u2026]");
}
