// App-message payloads written by Messages on real machines, read from the shared
// samples folder, each with the balloon bundle identifier its row would carry.

#include "ostrelkit/archives/AppMessage.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using ostrel::AppMessage;

namespace {

// An app extension's balloon identifier is this prefix followed by the extension's own identifier.
// The trailing colon is part of the prefix, so the two join without a separator. Link samples
// carry the plain provider identifier below.
const std::string extension = "com.apple.messages.MSMessageExtensionBalloonPlugin:0000000000:";
const std::string links = "com.apple.messages.URLBalloonProvider";

// What one sample must yield. A token of nullopt means AppMessage::token returns nothing, as for
// the link samples; hasFields tells whether AppMessage::fields can read the payload. The two are
// separate: Freeform.plist gives no fields, yet still has the token "[app message]".
struct Expected {
    std::string bundle;
    std::optional<std::string> token;
    bool hasFields;
};

// Keyed by file name. The map is built once and returned by reference, so the find() and end() of
// separate calls in the test belong to the same container and may be compared.
const std::map<std::string, Expected>& expectations()
{
    static const std::string pay = extension + "com.apple.PassbookUIService.PeerPaymentMessagesExtension";
    static const std::string checkIn = extension + "com.apple.SafetyMonitorApp.SafetyMonitorMessages";
    static const std::map<std::string, Expected> all{
        {"AppStoreLink.plist", {links, std::nullopt, false}},
        {"AppleMusic.plist", {links, std::nullopt, false}},
        {"ApplePayRecurring.plist", {pay, "[Apple Pay: Sending you $1 weekly starting Nov 18, 2023]", true}},
        {"Business.plist", {extension + "com.apple.icloud.apps.messages.business.extension",
                            "[app: Business (Yes, connect me with Goldman Sachs.)]", true}},
        {"CheckinEnded.plist", {checkIn, "[Check In: Ended]", true}},
        {"CheckinLate.plist", {checkIn, "[Check In: Has not checked in when expected, location shared]", true}},
        {"CheckinLocation.plist", {checkIn, "[Check In: Fake Location]", true}},
        {"CheckinTimer.plist", {checkIn, "[Check In: Timer Started]", true}},
        {"FindMy.plist", {extension + "com.apple.findmy.FindMyMessagesApp", "[shared location]", true}},
        // Link previews and collaboration links hold classes outside the allow-list.
        {"Freeform.plist", {extension + "com.apple.freeform.messages", "[app message]", false}},
        {"Game.plist", {extension + "com.gamerdelights.gamepigeon.ext.MessagesExtension",
                        "[app: GamePigeon (Dots & Boxes)]", true}},
        {"MetadataURL.plist", {links, std::nullopt, false}},
        {"OpenTableInvited.plist", {extension + "com.contextoptional.OpenTable.Messages",
                                    "[app: OpenTable (Rusty Grill - Boise)]", true}},
        {"Reminder.plist", {links, std::nullopt, false}},
        {"Sent265.plist", {pay, "[Apple Pay: Sent $265 with Apple Pay.]", true}},
        {"SharedPlacemark.plist", {links, std::nullopt, false}},
        {"Slideshow.plist", {extension + "com.apple.mobileslideshow.PhotosMessagesApp",
                             "[app: Photos (Home - 37 Photos)]", true}},
        {"Twitter.plist", {links, std::nullopt, false}},
        {"URL.plist", {links, std::nullopt, false}},
    };
    return all;
}

}  // namespace

TEST(AppMessageSamples, EveryPayloadGivesItsToken)
{
    const auto samples = ostrel::test::samplesDir();
    if (!samples)
        GTEST_SKIP() << "no shared samples";
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(*samples / "payload")) {
        const std::string name = entry.path().filename().string();
        const auto found = expectations().find(name);
        // Stops the test at an unknown file, because the checks below dereference the iterator. A
        // new sample therefore needs its row in the map first.
        ASSERT_NE(found, expectations().end()) << "a sample without expectations: " << name;
        ++seen;
        const auto payload = ostrel::test::readFile(entry.path());
        EXPECT_EQ(AppMessage::token(found->second.bundle, std::span<const uint8_t>(payload)), found->second.token)
            << name;
        EXPECT_EQ(AppMessage::fields(payload).has_value(), found->second.hasFields) << name;
        // No sample is a poll, so both calls must come back empty even where the fields can be
        // read.
        EXPECT_FALSE(AppMessage::poll(payload)) << name;
        EXPECT_TRUE(AppMessage::votes(payload).empty()) << name;
    }
    // File names in a folder are unique and each one was found in the map, so equal counts mean
    // that no expected sample is absent from the folder.
    EXPECT_EQ(seen, expectations().size());
}

TEST(AppMessageSamples, FieldsKeepNestedValuesAndStandInsForUuids)
{
    const auto samples = ostrel::test::samplesDir();
    if (!samples)
        GTEST_SKIP() << "no shared samples";
    const auto fields = AppMessage::fields(ostrel::test::readFile(*samples / "payload/OpenTableInvited.plist"));
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->at("an").text, "OpenTable");
    EXPECT_EQ(fields->at("appid").integer, 296581815);
    EXPECT_EQ(fields->at("URL").kind, ostrel::ArchiveValue::Kind::url);
    // The nested dictionary keeps the line break of its caption as stored; fields() doesn't
    // flatten text to one line as tokens do.
    EXPECT_EQ(fields->at("userInfo").dictionary.at("caption").text, "Table for 4 people\nSunday, October 17 at 7:45 PM");
    // The same text that stands in parentheses in this sample's expected token.
    EXPECT_EQ(AppMessage::detail(*fields), "Rusty Grill - Boise");

    const auto business = AppMessage::fields(ostrel::test::readFile(*samples / "payload/Business.plist"));
    ASSERT_TRUE(business);
    // The value itself can't be read as text here, but its key stays in the fields with the kind
    // placeholder.
    EXPECT_EQ(business->at("sessionIdentifier").kind, ostrel::ArchiveValue::Kind::placeholder);
    EXPECT_EQ(business->at("ai").kind, ostrel::ArchiveValue::Kind::data);  // NSMutableData
}
