/*
 * Drives RedactionStore over in-memory settings, following redactions from save to stored JSON and
 * back through load. A save writes the anchors of one conversation, keyed by message guid, and
 * leaves other conversations' entries in place; a load resolves them against the current messages
 * and writes back what changed. Older entries under the legacy key move over when their
 * conversation is loaded or saved. The tests also pin when the fingerprint key is asked for, and
 * that stored values which cannot be read are set aside before they are replaced.
 */
#include "ostrelkit/platform/Log.h"
#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/redaction/RedactionStore.h"
#include "support/RedactionValues.h"
#include "support/TranscriptTestSupport.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

using namespace ostrel;
using ostrel::test::record;
using Json = nlohmann::json;

namespace {

// Held as std::string so that tests can append suffixes such as ".unreadable".
const std::string anchorsKey(RedactionStore::anchorsKey);
const std::string legacyKey(RedactionStore::legacyAnchorsKey);

using test::ranged;
using test::whole;

class RedactionStoreTest : public ::testing::Test {
protected:
    // The store works on these settings, and its callback reads the key and the counter through
    // this. They are declared before the store, so they are constructed before it and destroyed
    // after it.
    MemorySettings settings;
    FingerprintKey key = *FingerprintKey::fromBytes(std::array<uint8_t, 32>{1, 2, 3});
    // Counts how often the store asks for the key, which is how the tests tell a load that needed
    // it from one that did not.
    std::atomic<int> keyCalls{0};
    RedactionStore store{settings, RedactionSecret{[this] {
                             ++keyCalls;
                             return key;
                         }}};

    // Two conversations: a, b, c, d in one and x in the other.
    RedactionStore::Messages first{{record("a", 0, "Me", "my pin is 4417"), record("b", 1, "Them", "ok"),
                                    record("c", 2, "Me", "see you"), record("d", 3, "Them", "hello there"),
                                    record(std::nullopt, 4, "Them", "no guid")}};
    // Shares no guid with the first list, so an entry for x belongs to another conversation
    // whenever the first one is loaded or saved.
    RedactionStore::Messages second{{record("x", 0, "Me", "x marks the spot")}};

    // Writes raw bytes past the store, which lets a test plant legacy, damaged or foreign values.
    void put(const std::string& settingsKey, const std::string& json)
    {
        settings.setData(settingsKey, Settings::Data(json.begin(), json.end()));
    }
    // Gives no value when the setting is absent. Text that is not JSON makes the parse throw, so
    // damaged values are compared as bytes instead.
    std::optional<Json> stored(const std::string& settingsKey) const
    {
        const auto data = settings.data(settingsKey);
        if (!data)
            return std::nullopt;
        return Json::parse(data->begin(), data->end());
    }
    std::string fingerprint(const std::string& text, IntRange range) const
    {
        return RedactionSet::fingerprint(toUtf16(text), range, key);
    }
};

}  // namespace

TEST_F(RedactionStoreTest, NothingStoredLoadsEmptyWithoutTheKeyOrAWrite)
{
    put(anchorsKey, R"({"x":[{"guid":"x"}]})");  // another conversation's only
    // Taken after the value is planted, so that write does not count against the load.
    const size_t writes = settings.writeCount();
    EXPECT_EQ(store.load(first), RedactionStore::Loaded{});
    EXPECT_EQ(keyCalls, 0);
    EXPECT_EQ(settings.writeCount(), writes);
}

// A caller that must not wait on the secret store asks first whether a load would ask
// for the key: the answer has to match what the load then does.
TEST_F(RedactionStoreTest, WhetherALoadNeedsTheKeyIsKnownBeforehand)
{
    const struct {
        const char* what;
        std::optional<std::string> anchors;
        std::optional<std::string> legacy;
        bool needsKey;
    } cases[] = {
        {"nothing saved", std::nullopt, std::nullopt, false},
        {"another conversation's anchors", R"({"x":[{"guid":"x"}]})", std::nullopt, false},
        {"an anchor of this conversation", R"({"c":[{"guid":"c","range":[0,3],"fingerprint":"00"}]})", std::nullopt,
         true},
        {"a whole-message anchor of this conversation", R"({"c":[{"guid":"c"}]})", std::nullopt, true},
        {"another conversation's legacy entry", std::nullopt, R"({"m":[{"guid":"x"}]})", false},
        {"a legacy entry of this conversation", std::nullopt, R"({"m":[{"guid":"b","lower":0,"upper":1}]})", true},
        {"an unreadable value", "{not json", std::nullopt, false},
    };
    // Both settings are cleared for each case, since a load can itself rewrite them: the legacy
    // case moves its entry to the other key.
    for (const auto& c : cases) {
        settings.remove(anchorsKey);
        settings.remove(legacyKey);
        if (c.anchors)
            put(anchorsKey, *c.anchors);
        if (c.legacy)
            put(legacyKey, *c.legacy);
        // hasSaved reports that a value exists, not that it can be used: it is true for the
        // unreadable one, for which no key is needed.
        EXPECT_EQ(store.hasSaved(), c.anchors || c.legacy) << c.what;
        EXPECT_EQ(store.loadNeedsKey(first), c.needsKey) << c.what;
        // Reset here so that the check below counts just the calls made by the load.
        keyCalls = 0;
        store.load(first);
        EXPECT_EQ(keyCalls > 0, c.needsKey) << c.what;
    }
}

TEST_F(RedactionStoreTest, SavedRedactionsComeBackAndUnchangedOnesWriteNothing)
{
    RedactionSet set;
    set.add(ranged("a", 10, 14));
    set.add(whole("b"));
    set.add(ranged("c", 0, 99));  // no longer fits: kept as the whole message
    set.add(ranged("q", 1, 2));   // a message not loaded: kept without a fingerprint
    store.save(set, first);

    // The range of c does not fit "see you" and is widened already while saving. q has no loaded
    // text to fingerprint, so its range is stored alone.
    EXPECT_EQ(stored(anchorsKey), Json::parse(R"({
        "a": [{"guid":"a","range":[10,14],"fingerprint":")" + fingerprint("my pin is 4417", {10, 14}) + R"("}],
        "b": [{"guid":"b"}], "c": [{"guid":"c"}], "q": [{"guid":"q","range":[1,2]}]})"));
    const auto raw = settings.data(anchorsKey);
    EXPECT_TRUE(test::lacksText(std::string(raw->begin(), raw->end()), " "));  // compact

    const size_t writes = settings.writeCount();
    // c comes back whole, and q is left out because the loaded conversation has no such message.
    RedactionSet expected = set;
    expected.remove(ranged("c", 0, 99));
    expected.add(whole("c"));
    expected.remove(ranged("q", 1, 2));
    // The two numbers count moved anchors and anchors widened to the whole message. c is not
    // counted, because it was stored as a whole message and this load did not widen it.
    EXPECT_EQ(store.load(first), (RedactionStore::Loaded{expected, 0, 0}));
    EXPECT_EQ(settings.writeCount(), writes);
}

TEST_F(RedactionStoreTest, MovedAndLostAnchorsAreCountedAndWrittenBack)
{
    RedactionSet set;
    set.add(ranged("a", 10, 14));
    set.add(ranged("d", 0, 5));
    store.save(set, first);

    // "new: " shifts the pin by five units, from 10–14 to 15–19. "hello" no longer occurs in d, so
    // that message is hidden whole.
    const RedactionStore::Messages edited{{record("a", 0, "Me", "new: my pin is 4417"),
                                           record("d", 3, "Them", "bye there")}};
    const auto loaded = store.load(edited);
    RedactionSet expected;
    expected.add(ranged("a", 15, 19));
    expected.add(whole("d"));
    EXPECT_EQ(loaded, (RedactionStore::Loaded{expected, 1, 1}));
    // No save happens in between, so this is what the load wrote. The fingerprint of a is
    // unchanged, because it covers the text and not its position.
    EXPECT_EQ(stored(anchorsKey), Json::parse(R"({
        "a": [{"guid":"a","range":[15,19],"fingerprint":")" + fingerprint("my pin is 4417", {10, 14}) + R"("}],
        "d": [{"guid":"d"}]})"));
}

// With no Secret Service each process makes a key of its own: the anchors stored by an earlier
// one cannot be checked with it, though their messages are as they were.
TEST_F(RedactionStoreTest, AKeyOfThisProcessAloneHidesWhatItCannotCheckAndKeepsItAsStored)
{
    RedactionSet set;
    set.add(ranged("a", 10, 14));
    set.add(ranged("d", 0, 5));
    set.add(whole("b"));
    store.save(set, first);
    const auto saved = settings.data(anchorsKey);

    const FingerprintKey own = *FingerprintKey::fromBytes(std::array<uint8_t, 32>{9});
    // Works on the same settings but with its own key, and its last callback answers false. That
    // combination makes the load hide the messages and leave the stored anchors alone, instead of
    // counting them as lost.
    RedactionStore alone{settings, RedactionSecret{[own] { return own; }, {}, [] { return false; }}};
    RedactionSet hidden;
    hidden.add(whole("a"));
    hidden.add(whole("b"));
    hidden.add(whole("d"));
    const size_t writes = settings.writeCount();
    // The last number counts anchors that could not be checked: a and d. The one for b covers the
    // whole message and has no fingerprint to check.
    EXPECT_EQ(alone.load(first), (RedactionStore::Loaded{hidden, 0, 0, 2}));
    EXPECT_EQ(settings.writeCount(), writes) << "nothing that could not be checked is rewritten";

    // A later step keeps them as stored while they still hide their message; unredacted, one goes.
    RedactionSet later = hidden;
    later.add(ranged("c", 0, 3));
    later.remove(whole("d"));
    alone.save(later, first);
    const Json before = Json::parse(saved->begin(), saved->end());
    // a still hides its whole message in the saved set, so its stored range and fingerprint are
    // carried over unchanged. d was removed from the set and its anchor goes with it. c is new and
    // gets a fingerprint made with this store's own key.
    EXPECT_EQ(stored(anchorsKey), Json::parse(R"({"a":)" + before["a"].dump() + R"(, "b":[{"guid":"b"}],
        "c":[{"guid":"c","range":[0,3],"fingerprint":")" + RedactionSet::fingerprint(toUtf16("see you"), {0, 3}, own) +
                                              R"("}]})"));

    // The process whose key is kept finds the user's own range again.
    RedactionSet expected;
    expected.add(ranged("a", 10, 14));
    expected.add(whole("b"));
    expected.add(whole("c"));
    // The anchor of a matches again under the first key. The one for c was made with the other
    // key, so it matches nowhere and is counted as widened.
    EXPECT_EQ(store.load(first), (RedactionStore::Loaded{expected, 0, 1}));
}

TEST_F(RedactionStoreTest, SavingReplacesOnlyThisConversation)
{
    RedactionSet other;
    other.add(ranged("x", 0, 1));
    store.save(other, second);
    RedactionSet mine;
    mine.add(whole("a"));
    store.save(mine, first);
    // One top-level entry for a and one for x: the second save did not replace the first.
    EXPECT_EQ(stored(anchorsKey)->size(), 2u);

    // Saving an empty set is how a conversation's redactions are cleared. It takes out the entry
    // for a and leaves x.
    store.save(RedactionSet{}, first);
    EXPECT_EQ(stored(anchorsKey), Json::parse(R"({"x":[{"guid":"x","range":[0,1],"fingerprint":")" +
                                              fingerprint("x", {0, 1}) + R"("}]})"));
    store.save(RedactionSet{}, second);
    // Once the last entry is gone the setting itself is removed, not left as an empty object.
    EXPECT_FALSE(settings.contains(anchorsKey));
}

TEST_F(RedactionStoreTest, LegacyEntriesMoveOverOneConversationAtATime)
{
    // The outer names m1 and m2 do not decide what is moved; the guid of each entry does. The load
    // takes a, b, c and d from both lists and leaves x, which is not among its messages.
    put(legacyKey, R"({"m1": [{"guid":"a","lower":5,"upper":5}, {"guid":"b","lower":0,"upper":3},
                                {"guid":"c"}, {"guid":"d","lower":0,"upper":5}, {"guid":"x","lower":0,"upper":1}],
                         "m2": [{"guid":"d","lower":6}]})");
    const auto loaded = store.load(first);
    // a is missing here because its legacy range 5–5 is empty and hides nothing.
    RedactionSet expected;
    expected.add(whole("b"));  // "ok" is shorter than 3
    expected.add(whole("c"));
    expected.add(ranged("d", 0, 5));
    expected.add(whole("d"));  // no upper bound
    // Entries widened on the way over from the legacy key are not counted as lost.
    EXPECT_EQ(loaded, (RedactionStore::Loaded{expected, 0, 0}));
    // m2 has nothing left and is dropped, while m1 keeps the entry for x.
    EXPECT_EQ(stored(legacyKey), Json::parse(R"({"m1":[{"guid":"x","lower":0,"upper":1}]})"));
    EXPECT_EQ(stored(anchorsKey), Json::parse(R"({"b":[{"guid":"b"}],"c":[{"guid":"c"}],"d":[{"guid":"d"}]})"));
    EXPECT_EQ(store.load(first), (RedactionStore::Loaded{expected, 0, 0}));

    // The snapshot reads the remaining legacy anchors without touching them.
    const auto snapshot = store.snapshot();
    EXPECT_EQ(snapshot.legacy, (std::map<std::string, std::vector<Redaction>>{{"x", {ranged("x", 0, 1)}}}));
    // The snapshot can be asked for either conversation. It answers from the new anchors for the
    // first one and from the legacy entry for x.
    RedactionSet forFirst = snapshot.redactions(first.records());
    EXPECT_EQ(forFirst, expected);
    EXPECT_EQ(snapshot.redactions(second.records()).redactions("x"), std::vector<Redaction>{ranged("x", 0, 1)});
    EXPECT_TRUE(settings.contains(legacyKey));

    // Saving the other conversation claims its entry; the legacy key goes with the last one.
    RedactionSet otherSet;
    otherSet.add(ranged("x", 0, 1));
    store.save(otherSet, second);
    EXPECT_FALSE(settings.contains(legacyKey));
    // The legacy entry had bounds but no fingerprint. The anchor that replaces it gets one from
    // the loaded text.
    EXPECT_EQ(stored(anchorsKey)->at("x").at(0).at("fingerprint"), fingerprint("x marks the spot", {0, 1}));
}

TEST_F(RedactionStoreTest, AnUnreadableValueIsKeptAsideNeverWrittenOver)
{
    put(anchorsKey, "{not json");
    // Occupies the first name for a value set aside, so the damaged value has to go under the next
    // one, ".unreadable-2".
    put(anchorsKey + ".unreadable", "an older one");
    // A value that cannot be parsed loads as nothing saved and does not make the load fail.
    EXPECT_EQ(store.load(first), RedactionStore::Loaded{});
    EXPECT_TRUE(store.snapshot().anchors.empty());

    RedactionSet set;
    set.add(whole("a"));
    store.save(set, first);
    EXPECT_EQ(stored(anchorsKey), Json::parse(R"({"a":[{"guid":"a"}]})"));
    const auto kept = settings.data(anchorsKey + ".unreadable-2");
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->begin(), kept->end()), "{not json");
    const auto older = settings.data(anchorsKey + ".unreadable");
    EXPECT_EQ(std::string(older->begin(), older->end()), "an older one");
}

TEST_F(RedactionStoreTest, OneBadAnchorCostsOnlyItself)
{
    const std::string good = R"({"guid":"a","range":[10,14],"fingerprint":")" + fingerprint("my pin is 4417", {10, 14}) + R"("})";
    // Several kinds of damage beside good anchors: a reversed range for d, a number where c should
    // have a list, and an anchor without a guid under b. The value as a whole is still valid JSON,
    // so the rest can be read.
    const std::string value = R"({"a": [)" + good + R"(],
        "d": [{"guid":"d","range":[5,2],"fingerprint":"ab"}, {"guid":"d","range":[0,5],"fingerprint":")" +
                              fingerprint("hello there", {0, 5}) + R"("}],
        "c": 7, "b": [{"range":[0,1]}], "x": [)" + R"({"guid":"x"}]})";
    put(anchorsKey, value);
    Log::Capture capture;
    const auto loaded = store.load(first);
    RedactionSet expected;
    expected.add(ranged("a", 10, 14));
    expected.add(whole("b"));  // no guid: the member's message is hidden
    expected.add(whole("c"));
    expected.add(whole("d"));  // a reversed range hides its message, absorbing the good one
    EXPECT_EQ(loaded.redactions, expected);
    // Damage in one conversation's entries does not affect another's.
    EXPECT_EQ(store.snapshot().redactions(second.records()).redactions("x"), std::vector<Redaction>{whole("x")});

    store.save(loaded.redactions, first);
    const auto kept = settings.data(anchorsKey + ".unreadable");
    ASSERT_TRUE(kept);
    // The value is kept byte for byte as it was, including the parts that could be read, because
    // the save replaces damaged entries with whole-message anchors.
    EXPECT_EQ(std::string(kept->begin(), kept->end()), value);
    // a, b, c and d from this conversation, and x carried over from the other.
    EXPECT_EQ(stored(anchorsKey)->size(), 5u);
    EXPECT_EQ(stored(anchorsKey)->at("x"), Json::parse(R"([{"guid":"x"}])"));
    // Loading, taking a snapshot and saving all meet the same damaged value, yet it is logged
    // once.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].category, "redaction");

    // What was written reads in full: nothing more is set aside.
    store.save(loaded.redactions, first);
    EXPECT_FALSE(settings.contains(anchorsKey + ".unreadable-2"));
}

TEST_F(RedactionStoreTest, ABadLegacyAnchorIsKeptAsideWhileTheRestMoves)
{
    // An entry without a guid names no message to hide and yields nothing, while d has a guid but
    // a text bound, so its whole message is hidden. m2 is not a list at all.
    const std::string value = R"({"m1": [{"guid":"a","lower":0,"upper":2}, {"lower":1}, {"guid":"d","lower":0,"upper":"5"}],
                                  "m2": "junk", "m3": [{"guid":"x","lower":0,"upper":1}]})";
    put(legacyKey, value);
    const auto loaded = store.load(first);
    RedactionSet expected;
    expected.add(ranged("a", 0, 2));
    expected.add(whole("d"));
    EXPECT_EQ(loaded.redactions, expected);
    // m1 is used up and m2 cannot be read, so both go from the legacy value. The other
    // conversation's m3 stays for its own load or save.
    EXPECT_EQ(stored(legacyKey), Json::parse(R"({"m3":[{"guid":"x","lower":0,"upper":1}]})"));
    const auto kept = settings.data(legacyKey + ".unreadable");
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->begin(), kept->end()), value);
}

TEST(RedactionStoreMessages, LooksUpEveryGuidOfTheListAndOutlivesItsFirstHolder)
{
    // A repeated guid finds its last record; a record without a guid is listed but not
    // indexed. A copy made from a list held nowhere else must still find every record.
    std::optional<RedactionStore::Messages> original(std::in_place,
        std::vector<MessageRecord>{record("a", 0, "Me", "first a"), record("b", 1, "Them", "only b"),
                                   record(std::nullopt, 2, "Them", "no guid"), record("a", 3, "Me", "last a")});
    const RedactionStore::Messages copy = *original;
    // Destroys the first holder before any lookup, so the copy has to keep the records alive by
    // itself.
    original.reset();

    // The empty guid finds nothing, although the list has a record without a guid.
    const struct {
        const char* guid;
        const char* text;  // nullptr: not indexed
    } cases[] = {{"a", "last a"}, {"b", "only b"}, {"c", nullptr}, {"", nullptr}};
    for (const auto& c : cases) {
        const MessageRecord* found = copy.record(c.guid);
        EXPECT_EQ(copy.contains(c.guid), c.text != nullptr) << c.guid;
        if (c.text == nullptr)
            EXPECT_EQ(found, nullptr) << c.guid;
        else {
            // Stops the test before a null pointer would be dereferenced on the next line.
            ASSERT_NE(found, nullptr) << c.guid;
            EXPECT_EQ(found->text, c.text) << c.guid;
        }
    }
    EXPECT_EQ(copy.records().size(), 4u);
    EXPECT_FALSE(copy.isEmpty());
    // The result follows the order of the guid set, not of the list, where "only b" comes before
    // "last a". The unknown "zz" is skipped.
    const std::vector<MessageRecord> picked = copy.records(std::set<std::string>{"b", "a", "zz"});
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].text, "last a");
    EXPECT_EQ(picked[1].text, "only b");

    const auto shared = std::make_shared<const std::vector<MessageRecord>>(copy.records());
    const RedactionStore::Messages overShared(shared);
    EXPECT_EQ(&overShared.records(), shared.get()) << "the index reads the shared list, not a copy of it";
    // An empty shared pointer is accepted and reads as a list without records.
    EXPECT_TRUE(RedactionStore::Messages(SharedRecords()).isEmpty());
}
