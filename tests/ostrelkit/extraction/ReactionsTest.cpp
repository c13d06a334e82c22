// Reaction rows: targets, emoji, netting, routing by reactor and attaching in order.

#include "ostrelkit/extraction/Extractor.h"
#include "ostrelkit/extraction/Reactions.h"
#include "tools/sampledb/KeyedArchiveWriter.h"

#include <gtest/gtest.h>

using namespace ostrel;
using Kind = Reactions::Kind;

namespace {

const std::string heart = "\u2764\uFE0F";
const std::string thumbsUp = "\U0001F44D";
const std::string laugh = "\U0001F602";

// Builds an added reaction on part 0. The reactor is copied, not moved, into the key because the
// label after it is made from the same string: "tapback:a" gives "label-tapback:a".
RawReaction add(int64_t date, int64_t sequence, std::string reactor, std::string emoji, std::string target = "m1")
{
    return RawReaction{date, sequence, std::move(target), 0, reactor, "label-" + reactor, std::move(emoji), false};
}

// The default emoji "?" differs from the ones that get added, so cases using it also show that a
// removal is matched by its key and not by its emoji.
RawReaction removal(int64_t date, int64_t sequence, std::string reactor, std::string emoji = "?")
{
    RawReaction r = add(date, sequence, std::move(reactor), std::move(emoji));
    r.isRemove = true;
    return r;
}

// Keeps the order of the netted list, since the netting cases check position as well as content.
std::vector<std::string> emojis(const std::vector<std::pair<std::string, Reaction>>& netted)
{
    std::vector<std::string> out;
    for (const auto& [target, reaction] : netted)
        out.push_back(reaction.emoji);
    return out;
}

// The row id doubles as the raw date, so a single number sets both and rows with rising ids also
// have rising dates.
MessageRow reactionRow(int64_t rowid, std::string target, int64_t type, bool fromMe = false, int64_t handle = 0)
{
    MessageRow row;
    row.rowid = rowid;
    row.rawDate = rowid;
    row.associatedGUID = std::move(target);
    row.associatedType = type;
    row.isFromMe = fromMe;
    row.handleID = handle;
    return row;
}

}  // namespace

TEST(Reactions, Targets)
{
    // A part number counts only when digits stand between "p:" and the slash; "p:x/ABC" and
    // "p:/ABC" fall back to part 0 but still lose their prefix. Only the first slash separates, so
    // "p:12/A/B" gives the guid "A/B" and part 12. A reference without a prefix is taken whole.
    const struct {
        std::string reference, guid;
        int64_t part;
    } cases[] = {
        {"p:1/ABC", "ABC", 1}, {"p:x/ABC", "ABC", 0},  {"p:/ABC", "ABC", 0},   {"p:12/A/B", "A/B", 12},
        {"p:ABC", "ABC", 0},   {"bp:ABC", "ABC", 0},   {"ABC", "ABC", 0},      {"", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reactions::target(c.reference), (Reactions::Target{c.guid, c.part})) << c.reference;
}

TEST(Reactions, Emoji)
{
    // The second argument matters only for type 2006: type 2000 ignores the "x" and gives its
    // fixed heart, and 2007 gives the word "sticker". For 2006 a null or empty emoji becomes a
    // bullet, so the result is not blank.
    EXPECT_EQ(Reactions::emoji(2000, "x"), heart);
    EXPECT_EQ(Reactions::emoji(2004, std::nullopt), "\u203C\uFE0F");
    EXPECT_EQ(Reactions::emoji(2006, "\U0001F525"), "\U0001F525");
    EXPECT_EQ(Reactions::emoji(2006, std::nullopt), "\u2022");
    EXPECT_EQ(Reactions::emoji(2006, ""), "\u2022");
    EXPECT_EQ(Reactions::emoji(2007, "x"), "sticker");
}

TEST(Reactions, NettingSequences)
{
    // Netting sorts by date, then by sequence, and holds one entry per key. In the first case a's
    // thumbs up takes over the heart's slot, so the result is thumbs up, laugh. In the second the
    // removal frees the slot, so a's new heart lands after b's laugh. Two cases list their rows
    // out of order on purpose: with equal dates, sequence 1 beats sequence 0, and date 9 beats
    // date 5 despite its lower sequence.
    const struct {
        std::string name;
        std::vector<RawReaction> raw;
        std::vector<std::string> emojis;
    } cases[] = {
        {"a later tapback replaces the earlier one in its place",
         {add(1, 0, "tapback:a", heart), add(2, 1, "tapback:b", laugh), add(3, 2, "tapback:a", thumbsUp)},
         {thumbsUp, laugh}},
        {"added, removed, added again goes to the end",
         {add(1, 0, "tapback:a", heart), removal(2, 1, "tapback:a"), add(3, 2, "tapback:b", laugh),
          add(4, 3, "tapback:a", heart)},
         {laugh, heart}},
        {"a removal with another emoji still removes", {add(1, 0, "tapback:a", heart), removal(2, 1, "tapback:a", laugh)},
         {}},
        {"a removal with nothing to remove is ignored", {removal(1, 0, "tapback:a"), add(2, 1, "tapback:a", heart)},
         {heart}},
        {"equal dates net in reading order", {add(5, 1, "tapback:a", laugh), add(5, 0, "tapback:a", heart)}, {laugh}},
        {"dates before sequence", {add(9, 0, "tapback:a", laugh), add(5, 1, "tapback:a", heart)}, {laugh}},
        {"stickers stand alone", {add(1, 0, "sticker:10", "sticker"), add(2, 1, "sticker:11", "sticker")},
         {"sticker", "sticker"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(emojis(Reactions::net(c.raw)), c.emojis) << c.name;

    // Parts and targets are separate keys.
    RawReaction otherPart = add(2, 1, "tapback:a", laugh);
    // The reactor is the same in all three rows, so three results mean that (m1, 0), (m1, 1) and
    // (m2, 0) are kept as different keys.
    otherPart.part = 1;
    EXPECT_EQ(Reactions::net({add(1, 0, "tapback:a", heart), otherPart, add(3, 2, "tapback:a", heart, "m2")}).size(),
              3u);
}

TEST(Reactions, RoutingByReactorAndKind)
{
    const Extractor group{{}, {{4, "Ann"}}, {4}, false};
    Extractor::ExtractionState state;
    group.routeReaction(reactionRow(1, "p:0/m1", 2000, false, 4), Kind::added(2000), 0, state);
    group.routeReaction(reactionRow(2, "m1", 2001, false, 9), Kind::added(2001), 1, state);
    group.routeReaction(reactionRow(3, "m1", 2001, false, 0), Kind::added(2001), 2, state);
    group.routeReaction(reactionRow(4, "bp:m1", 2007, true), Kind::added(2007), 3, state);
    group.routeReaction(reactionRow(5, "m1", 1000, true), Kind::sticker(), 4, state);
    ASSERT_EQ(state.rawReactions.size(), 5u);
    EXPECT_EQ(state.rawReactions[0].reactorKey, "tapback:h4");
    EXPECT_EQ(state.rawReactions[0].reactorLabel, "Ann");
    // The raw date 1 is read as seconds and stored as nanoseconds, which puts dates held in either
    // unit on one scale for sorting.
    EXPECT_EQ(state.rawReactions[0].dateNS, 1'000'000'000);
    EXPECT_EQ(state.rawReactions[1].reactorLabel, "Unknown sender");
    // Handle 0 still gets a key of its own, although its label is the same as that of the
    // unlabelled handle 9.
    EXPECT_EQ(state.rawReactions[2].reactorKey, "tapback:h0");
    EXPECT_EQ(state.rawReactions[2].reactorLabel, "Unknown sender");
    EXPECT_EQ(state.rawReactions[3].reactorKey, "sticker-tapback:me");
    EXPECT_EQ(state.rawReactions[3].emoji, "sticker");
    // A sticker's key carries its row id, here 5, so stickers from one person never replace each
    // other. The 2007 tapback above is keyed by the reactor instead and can be replaced.
    EXPECT_EQ(state.rawReactions[4].reactorKey, "sticker:5");

    const Extractor oneToOne{{7}, {}, {}, false};
    Extractor::ExtractionState direct;
    // Handle 99 is not the 7 the extractor was built with, yet a one-to-one chat needs no lookup:
    // whoever is not me is "them". The kind holds the base type 2000, and the removal shows up as
    // isRemove.
    oneToOne.routeReaction(reactionRow(1, "m1", 3000, false, 99), Kind::removed(2000), 0, direct);
    ASSERT_EQ(direct.rawReactions.size(), 1u);
    EXPECT_EQ(direct.rawReactions[0].reactorKey, "tapback:them");
    EXPECT_EQ(direct.rawReactions[0].reactorLabel, "Them");
    EXPECT_TRUE(direct.rawReactions[0].isRemove);
}

TEST(Reactions, UnknownKindIsLoggedAndSkipped)
{
    const Extractor extractor{{7}, {}, {}, false};
    Extractor::ExtractionState state;
    Log::Capture capture;
    MessageRow row = reactionRow(1, "m1", 5);
    // This is 1,500,000,000.6 seconds in nanoseconds. The skipped entry must hold the same date
    // that knownDate gives for the row, without the fraction.
    row.rawDate = 1'500'000'000'600'000'000;
    extractor.routeReaction(row, Kind::unknown(), 0, state);
    EXPECT_TRUE(state.rawReactions.empty());
    ASSERT_EQ(state.skipped.size(), 1u);
    EXPECT_EQ(state.skipped[0], (SkippedMessage{row.knownDate(), SkippedMessage::Reason::unknownReaction}));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].category, "extractor");
    EXPECT_EQ(capture.lines()[0].message, "skipped a row with associated_message_type 5");
}

TEST(Reactions, PollVotesShowTheChosenOptions)
{
    const Extractor extractor{{7}, {}, {}, false};
    Extractor::ExtractionState state;
    // The options have to be in the state before a vote is routed, because the emoji text is built
    // from them at that moment.
    state.pollOptions["poll"] = {{"o1", "Pizza"}, {"o2", "Tacos"}};
    // Routes one vote and returns a copy of the newest raw reaction. The state is shared between
    // calls, so the votes pile up in it.
    const auto vote = [&](std::string target, std::vector<std::string> chosen, int64_t rowid) {
        MessageRow row = reactionRow(rowid, std::move(target), 4000);
        row.payload = sample::KeyedArchiveWriter::pollPayload("", {}, chosen);
        extractor.routeReaction(row, Kind::pollVote(), rowid, state);
        return state.rawReactions.back();
    };
    // Titles follow the order of the choices, not that of the poll, and the unknown id "zz" is
    // left out. With no title found, or a poll missing from the state, only "voted" remains.
    EXPECT_EQ(vote("poll", {"o2", "zz", "o1"}, 1).emoji, "voted Tacos, Pizza");
    EXPECT_EQ(vote("poll", {"zz"}, 2).emoji, "voted");
    EXPECT_EQ(vote("unread-poll", {"o1"}, 3).emoji, "voted");
    EXPECT_EQ(state.rawReactions[0].reactorKey, "vote:them");
}

TEST(Reactions, AttachSortsThemMeThenOthers)
{
    Extractor::ExtractionState state;
    state.records.push_back({.guid = "m1", .date = Date{0}, .speaker = "Me", .text = "hi"});
    // The record is found through this index, so it must be filled by hand along with the records.
    state.indexByGUID["m1"] = 0;
    const auto raw = [](int64_t seq, std::string key, std::string label, std::string emoji) {
        return RawReaction{seq, seq, "m1", 0, std::move(key), std::move(label), std::move(emoji), false};
    };
    // Each entry has its own reactor key, so netting merges none of them, even where two share the
    // label "Me" or "Ann". The last one points at a guid that is not in the index and must not
    // reach the record.
    state.rawReactions = {raw(1, "a", "Zed", "b"), raw(2, "b", "Me", laugh), raw(3, "c", "Ann", "x"),
                          raw(4, "d", "Them", "z"), raw(5, "e", "Me", heart), raw(6, "f", "Ann", "a"),
                          RawReaction{7, 7, "nowhere", 0, "g", "Them", "x", false}};
    Extractor::attachReactions(state);
    // "Them" comes first, then "Me", then the other labels in order. Within one label the emoji
    // decides by byte order: the heart begins with E2 and the laugh with F0, so the heart leads
    // although it was added later.
    const std::vector<Reaction> expected{{"Them", "z"}, {"Me", heart}, {"Me", laugh},
                                         {"Ann", "a"},  {"Ann", "x"},  {"Zed", "b"}};
    EXPECT_EQ(state.records[0].reactions, expected);
}
