/*
 * Checks the value types that extraction passes around, and the rule that picks a speaker's label.
 * Flags are tested as a bit mask, skip reasons as text that must survive a round trip, and a
 * stored date as an optional value cut to whole seconds. The Extractor tests build their objects
 * by aggregate initialization, so the order of its fields matters here. The last test pins the
 * empty starting state and the single log that the extractor writes to.
 */
#include "ostrelkit/extraction/Extraction.h"
#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/messagesdb/MessageRow.h"
#include "ostrelkit/extraction/SkippedMessage.h"
#include "support/StoredDates.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace ostrel;
using Flags = MessageRecord::Flags;

TEST(MessageRecord, Flags)
{
    EXPECT_EQ(Flags().rawValue(), 0);
    EXPECT_TRUE(Flags().isEmpty());
    const Flags all[] = {Flags::incomplete, Flags::unreadable, Flags::unknownType, Flags::notDelivered,
                         Flags::scheduled, Flags::unsent, Flags::partlyUnsent};
    // The array above lists the flags in bit order, so they must have the values 1, 2, 4, 8, 16,
    // 32 and 64. Reordering or inserting a flag shifts the later values and fails here.
    int64_t bit = 1;
    for (const Flags flag : all) {
        EXPECT_EQ(flag.rawValue(), bit);
        bit <<= 1;
    }
    // 96 is 32 + 64, the sixth and seventh flags, so a raw number and a list of flags must build
    // equal sets.
    const Flags both(96);
    EXPECT_EQ(both, (Flags{Flags::unsent, Flags::partlyUnsent}));
    for (const Flags flag : all)
        EXPECT_EQ(both.contains(flag), flag == Flags::unsent || flag == Flags::partlyUnsent);

    Flags flags;
    flags.insert(Flags::notDelivered);
    flags.insert(Flags::unknownType);
    // notDelivered is 8 and unknownType is 4, which makes 12; removing the first leaves 4.
    EXPECT_EQ(flags.rawValue(), 12);
    EXPECT_EQ((flags & Flags::unknownType), Flags::unknownType);
    flags.remove(Flags::notDelivered);
    EXPECT_EQ(flags, Flags::unknownType);
}

TEST(MessageRecord, InitializerOrderAndMutableParts)
{
    MessageRecord record{.date = Date{1000},
                         .speaker = "Them",
                         .isTarget = true,
                         .text = "hello",
                         .isInvisibleInk = true,
                         .flags = Flags::scheduled};
    EXPECT_EQ(record.flags, Flags::scheduled);
    EXPECT_TRUE(record.isInvisibleInk);
    EXPECT_FALSE(record.guid.has_value());
    EXPECT_FALSE(record.service.has_value());
    record.reactions.push_back({"Me", "❤️"});
    record.flags.insert(Flags::unknownType);
    EXPECT_EQ(record.reactions.front(), (Reaction{"Me", "❤️"}));
    // scheduled (16) was set by the initializer and unknownType (4) was inserted later, so 20
    // shows that insert keeps what was there.
    EXPECT_EQ(record.flags.rawValue(), 20);

    // Needs a hash and an equality that agree: the two equal "Me" entries collapse into one, while
    // the same emoji from "Them" stays separate.
    std::unordered_set<Reaction> reactions{{"Me", "👍"}, {"Me", "👍"}, {"Them", "👍"}};
    EXPECT_EQ(reactions.size(), 2u);
}

TEST(SkippedMessage, ReasonsAndEquality)
{
    using Skip = SkippedMessage::Reason;
    for (const auto reason : {Skip::emptyBody, Skip::unknownType, Skip::unknownReaction, Skip::invalidDate, Skip::echo})
        EXPECT_EQ(SkippedMessage::reasonFromRawValue(SkippedMessage::rawValue(reason)), reason);
    EXPECT_EQ(SkippedMessage::rawValue(Skip::unknownReaction), "unknownReaction");
    EXPECT_EQ(SkippedMessage::reasonFromRawValue("echo"), Skip::echo);
    // Matching is exact, so a different case or an empty string gives no reason instead of a
    // fallback.
    EXPECT_EQ(SkippedMessage::reasonFromRawValue("Echo"), std::nullopt);
    EXPECT_EQ(SkippedMessage::reasonFromRawValue(""), std::nullopt);

    EXPECT_EQ((SkippedMessage{std::nullopt, Skip::echo}), (SkippedMessage{std::nullopt, Skip::echo}));
    EXPECT_NE((SkippedMessage{std::nullopt, Skip::echo}), (SkippedMessage{Date{5}, Skip::echo}));
    EXPECT_NE((SkippedMessage{Date{5}, Skip::echo}), (SkippedMessage{Date{5}, Skip::emptyBody}));
}

TEST(MessageRow, KnownDateIsFlooredToWholeSeconds)
{
    for (const test::StoredDateCase& c : test::storedDateCases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "NULL");
        MessageRow row;
        row.rawDate = c.stored;
        const auto date = row.knownDate();
        // Stops the test on a mismatch, so the dereference of date below is reached only when it
        // holds a value.
        ASSERT_EQ(date.has_value(), c.wholeSecond.has_value());
        if (c.wholeSecond) {
            EXPECT_EQ(date->unixSeconds, *c.wholeSecond);
        }
    }
}

TEST(Extractor, SpeakerRule)
{
    const std::map<int64_t, std::string> labels{{4, "Ann"}, {0, "Zero"}};
    const Extractor oneToOne{{7}, labels, {}, false};
    const Extractor group{{}, labels, {4}, false};
    const Extractor notes{{7}, labels, {}, true};
    struct Case {
        const Extractor& extractor;
        bool isFromMe;
        int64_t handle;
        const char* label;
    };
    // Handle 4 has the label "Ann", yet a one-to-one chat still says "Them". In the group, handle
    // 0 is "Unknown sender" even though the map labels it "Zero". With the last field true, rows
    // not marked as from me are "Me" as well.
    const Case cases[] = {
        {oneToOne, true, 7, "Me"},      {oneToOne, false, 7, "Them"},  {oneToOne, false, 4, "Them"},
        {oneToOne, false, 0, "Them"},   {group, true, 4, "Me"},        {group, false, 4, "Ann"},
        {group, false, 5, "Unknown sender"}, {group, false, 0, "Unknown sender"},
        {group, false, -3, "Unknown sender"}, {notes, false, 7, "Me"}, {notes, false, 0, "Me"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.extractor.label(c.isFromMe, c.handle), c.label) << c.handle;
}

TEST(Extractor, StateStartsEmptyAndLogCategory)
{
    const Extractor::ExtractionState state;
    EXPECT_TRUE(state.records.empty() && state.incoming.empty() && state.skipped.empty() &&
                state.indexByGUID.empty() && state.rawReactions.empty() && state.pollOptions.empty());
    // Equal addresses mean that log() returns a reference to one shared object, not a new one per
    // call.
    EXPECT_EQ(&Extractor::log(), &Extractor::log());
    EXPECT_EQ(Extractor::log().category(), "extractor");

    // The capture has to exist before the call to info, or the line would not be collected.
    Log::Capture capture;
    Extractor::log().info("skipped a row with associated_message_type 1");
    EXPECT_EQ(capture.lines(), (std::vector<Log::Line>{
                                   {Log::Level::info, "extractor", "skipped a row with associated_message_type 1"}}));
}
