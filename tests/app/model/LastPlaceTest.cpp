/*
 * Checks how the last conversation and date range are remembered between runs, and where the key
 * that protects them comes from. The store writes a keyed digest of the conversation's id instead
 * of the id, so restoring means computing digests for the listed conversations and looking for a
 * match. The key is derived from the device's hardware id, or from a UUID kept in the settings
 * when there is none. A different key yields different digests, and a place saved before would no
 * longer be found.
 */
#include "app/support/AppTestSupport.h"

#include "app/model/DeviceIdentity.h"
#include "app/model/SettingsDates.h"
#include "ostrelkit/platform/Log.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Both sets have the same type, so swapping them compiles; note that the chat keys come before the
// former ids here, while the struct holds them the other way round.
Conversation listed(const std::string& id, TextSet chatGUIDs, TextSet legacyIDs)
{
    return Conversation{.id = id,
                        .legacyIDs = std::move(legacyIDs),
                        .chatGUIDs = std::move(chatGUIDs),
                        .displayName = id,
                        .chatIDs = {1},
                        .messageCount = 1,
                        .primaryIdentifier = id};
}

class LastPlaceTest : public ::testing::Test {
protected:
    MemorySettings settings;
    // Declared after the settings because members are built in order and the store is constructed
    // from them. The fixed key makes the digests repeatable.
    LastPlaceStore store{settings, LastPlaceStore::Key{}};
};

TEST_F(LastPlaceTest, DigestIsHmacUnderTheKeyInLowerCaseHex)
{
    EXPECT_EQ(store.digest("conv-1"), "b7a61e5a42aa9d9426ff052d18741ced679cbf6698d30769cb56247101bf38b3");
    store.save("conv-1", DatePreset::year, std::nullopt);
    EXPECT_EQ(settings.string(LastPlaceStore::conversationKey),
              "b7a61e5a42aa9d9426ff052d18741ced679cbf6698d30769cb56247101bf38b3");
    // The preset is stored as a short code. Changing a code would turn values already saved into
    // unknown ones, which are read as all.
    EXPECT_EQ(settings.string(LastPlaceStore::presetKey), "1y");
}

// A conversation may be listed under another id than the one saved. Whichever pass matches, the
// result is the current id: "chat:g-third" is found through the chat key "g-third" and comes back
// as "chat:third".
TEST_F(LastPlaceTest, ThreePassesFindTheConversationUnderItsCurrentID)
{
    const std::vector<Conversation> list{listed("chat:first", {"g-first"}, {"old-first"}),
                                         listed("chat:second", {"g-second"}, {"old-second"}),
                                         listed("chat:third", {"g-third"}, {"old-third"})};
    struct Case {
        std::string remembered;
        std::optional<std::string> found;
    };
    const std::vector<Case> cases{
        {"chat:second", "chat:second"},  // by id
        {"chat:g-third", "chat:third"},  // by "chat:" and a chat key
        {"old-first", "chat:first"},     // by a former id
        {"chat:gone", std::nullopt},
    };
    for (const Case& c : cases) {
        store.save(c.remembered, DatePreset::all, std::nullopt);
        const std::optional<LastPlace> place = store.restore(list);
        EXPECT_EQ(place ? std::optional(place->conversation) : std::nullopt, c.found) << c.remembered;
    }
    // The length stays at 64 characters, but a capital F cannot occur in lower-case hex, so this
    // differs from the real digest whatever its last digit was.
    settings.setString(LastPlaceStore::conversationKey, store.digest("chat:first").substr(0, 63) + "F");
    EXPECT_FALSE(store.restore(list));
    std::string upper = store.digest("chat:first");
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    settings.setString(LastPlaceStore::conversationKey, upper);
    EXPECT_FALSE(store.restore(list)) << "upper-case hex never matches";
}

// A bad range or an unknown preset costs only the range: the conversation is still restored, and
// the preset becomes all. One row moves the start to 1,800,000,000, past the end at 1,700,086,399;
// others spoil the end date or store the unknown code "2y".
TEST_F(LastPlaceTest, PresetAndCustomRangeFallBackToAll)
{
    const std::vector<Conversation> list{listed("chat:a", {}, {})};
    const DateRange range{Date{1'700'000'000.0}, Date{1'700'086'399.0}};
    struct Case {
        // Shares its name with the fixture's store, but inside the lambdas store means the
        // fixture's member.
        std::function<void()> store;
        DatePreset preset;
        std::optional<DateRange> range;
    };
    const std::vector<Case> cases{
        {[&] { store.save("chat:a", DatePreset::custom, range); }, DatePreset::custom, range},
        {[&] { store.save("chat:a", DatePreset::custom, std::nullopt); }, DatePreset::all, std::nullopt},
        {[&] {
             store.save("chat:a", DatePreset::custom, range);
             writeDate(settings, LastPlaceStore::rangeStartKey, Date{1'800'000'000.0});
         },
         DatePreset::all, std::nullopt},
        {[&] {
             store.save("chat:a", DatePreset::custom, range);
             settings.setString(LastPlaceStore::rangeEndKey, "not a date");
         },
         DatePreset::all, std::nullopt},
        {[&] {
             store.save("chat:a", DatePreset::ninetyDays, range);
         },
         DatePreset::ninetyDays, std::nullopt},
        {[&] {
             store.save("chat:a", DatePreset::all, std::nullopt);
             settings.setString(LastPlaceStore::presetKey, "2y");
         },
         DatePreset::all, std::nullopt},
    };
    for (const Case& c : cases) {
        c.store();
        const std::optional<LastPlace> place = store.restore(list);
        // The index is worked out from the row's address, so the loop must take rows by reference;
        // a copy would not lie inside the vector.
        ASSERT_TRUE(place) << "case " << (&c - cases.data());
        EXPECT_EQ(place->preset, c.preset) << "case " << (&c - cases.data());
        EXPECT_EQ(place->customRange, c.range) << "case " << (&c - cases.data());
    }
    EXPECT_FALSE(settings.contains(LastPlaceStore::rangeStartKey)) << "a preset other than custom keeps no range";
    // Saving without a conversation clears every key, even though a preset and a range are passed
    // along.
    store.save(std::nullopt, DatePreset::year, range);
    EXPECT_TRUE(settings.keys().empty());
    EXPECT_FALSE(store.restore(list));
}

// Leaves the id unset by default, which stands for a machine that cannot name itself.
struct FixedDevice final : DeviceSource {
    std::optional<std::string> id;
    std::optional<std::string> hardwareID() const override { return id; }
};

TEST(DeviceIdentityTest, MachineKeyAndFallbackLoggedOnce)
{
    MemorySettings settings;
    FixedDevice machine;
    machine.id = "abc";
    const LastPlaceStore::Key fromMachine = DeviceIdentity::placeSecret(machine, settings);
    // The first and last of the 32 bytes pin the derivation from "abc"; a key from the machine
    // also leaves the settings untouched.
    EXPECT_EQ(fromMachine[0], 0x14);
    EXPECT_EQ(fromMachine[31], 0xc7);
    EXPECT_TRUE(settings.keys().empty());

    // Created before the fallback is used, so that its log line is caught.
    const Log::Capture capture;
    FixedDevice none;
    const LastPlaceStore::Key first = DeviceIdentity::placeSecret(none, settings);
    const LastPlaceStore::Key second = DeviceIdentity::placeSecret(none, settings);
    // Both calls must agree, or a digest saved under the first key could not be matched under the
    // second.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, fromMachine);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines().front().message, DeviceIdentity::fallbackLogLine);
    EXPECT_TRUE(Uuid::fromText(settings.string(DeviceIdentity::fallbackKey).value_or("")));
}

}  // namespace
}  // namespace ostrel::test
