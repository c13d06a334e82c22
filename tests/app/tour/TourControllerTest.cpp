/*
 * Checks the tour's state apart from its widgets: who is due a tour, how the steps advance, and
 * what ending it leaves in the settings. The controller reads two keys, a seen mark and a new-user
 * mark, and keeps the rest for the session. Skipping or finishing writes the seen mark, while
 * stopping leaves it unwritten and just ends the offers for this session. A requested replay goes
 * ahead of these rules until it is started.
 */
#include "app/tour/TourController.h"

#include "ostrelkit/platform/MemorySettings.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Audience = TourController::Audience;

// The settings are declared first because the controller is built on a pointer to them and must be
// destroyed before them.
struct Tour {
    MemorySettings settings;
    TourController tour{TourStore(&settings)};
};

TEST(TourController, DueFollowsTheSeenMarkTheNewUserMarkAndTheSession)
{
    struct Case {
        const char* name;
        std::optional<std::string> seen;
        std::optional<bool> newCustomer;
        std::optional<Audience> due;
    } cases[] = {
        {"neither key: an existing user", std::nullopt, std::nullopt, Audience::existing},
        {"marked new", std::nullopt, true, Audience::newUser},
        {"marked new but seen", "1", true, std::nullopt},
        {"seen 0 counts as unseen", "0", false, Audience::existing},
        {"a seen mark that is no number reads as absent", "x", std::nullopt, Audience::existing},
    };
    for (const Case& c : cases) {
        // A fresh tour per case keeps keys and session state from leaking into the next row.
        Tour t;
        if (c.seen)
            t.settings.setString("tour.seenVersion", *c.seen);
        if (c.newCustomer)
            t.settings.setBoolean("tour.newCustomer", *c.newCustomer);
        EXPECT_EQ(t.tour.due(), c.due) << c.name;
    }
}

TEST(TourController, TipsWaitForATourThatIsDueUntilItEnds)
{
    Tour t;
    EXPECT_TRUE(t.tour.holdsTips()) << "due at launch, before its first card";
    t.tour.start(Audience::existing);
    EXPECT_TRUE(t.tour.holdsTips());
    t.tour.skip();
    EXPECT_FALSE(t.tour.holdsTips());

    Tour seen;
    seen.settings.setString("tour.seenVersion", "1");
    EXPECT_FALSE(seen.tour.holdsTips());
    seen.tour.setAutoStartAllowed(false);
    // With the seen mark gone the tour would be due again, so what releases the tips here is the
    // ban on starting by itself.
    seen.settings.remove("tour.seenVersion");
    EXPECT_FALSE(seen.tour.holdsTips()) << "a tour that may not start by itself holds nothing";
}

TEST(TourController, WrongTypedKeysReadAsAbsent)
{
    Tour t;
    t.settings.setBoolean("tour.seenVersion", true);
    t.settings.setString("tour.newCustomer", "true");
    // Had the text "true" been taken for the new-user mark, the answer would be newUser; had the
    // boolean counted as seen, there would be none.
    EXPECT_EQ(t.tour.due(), Audience::existing);
}

TEST(TourController, StartNextBackCountMovesAndTheLastNextMarksSeen)
{
    Tour t;
    t.tour.start(Audience::newUser);
    EXPECT_EQ(t.tour.step(), TourStep::who);
    // Starting counts as a move, and startMoves keeps that number, so one step later the two
    // differ by one.
    EXPECT_EQ(t.tour.moves(), 1);
    EXPECT_EQ(t.tour.startMoves(), t.tour.moves());
    t.tour.back();
    EXPECT_EQ(t.tour.moves(), 1) << "back at the first step changes nothing";
    t.tour.next();
    EXPECT_EQ(t.tour.step(), TourStep::howMuch);
    EXPECT_EQ(t.tour.moves(), t.tour.startMoves() + 1);
    t.tour.back();
    EXPECT_EQ(t.tour.step(), TourStep::who);
    // Six moves lead from the first of the seven steps to the last; the seventh, below, ends the
    // tour without counting as a move.
    for (int i = 0; i < 6; ++i)
        t.tour.next();
    EXPECT_EQ(t.tour.step(), TourStep::quickCopy);
    const int moves = t.tour.moves();
    EXPECT_FALSE(t.settings.contains("tour.seenVersion"));
    t.tour.next();
    EXPECT_FALSE(t.tour.step());
    EXPECT_EQ(t.tour.moves(), moves);
    EXPECT_EQ(t.settings.string("tour.seenVersion"), "1");
}

TEST(TourController, SkipMarksSeenEvenWithoutATour)
{
    Tour t;
    t.tour.skip();
    EXPECT_EQ(t.settings.string("tour.seenVersion"), "1");
    EXPECT_FALSE(t.tour.due());
}

TEST(TourController, AStoppedTourIsNotSeenButNotOfferedAgainThisSession)
{
    Tour t;
    t.tour.start(Audience::existing);
    t.tour.stop();
    EXPECT_FALSE(t.tour.step());
    EXPECT_FALSE(t.settings.contains("tour.seenVersion"));
    EXPECT_FALSE(t.tour.due());
}

TEST(TourController, ReplayEndsTheTourUnseenAndIsDueOnce)
{
    Tour t;
    t.settings.setString("tour.seenVersion", "1");
    t.tour.start(Audience::existing);
    t.tour.next();
    const int moves = t.tour.moves();
    t.tour.requestReplay();
    EXPECT_FALSE(t.tour.step());
    EXPECT_EQ(t.tour.moves(), moves);
    EXPECT_EQ(t.tour.due(), Audience::replay);
    t.tour.start(Audience::replay);
    EXPECT_FALSE(t.tour.replayRequested());
    t.tour.stop();
    // The replay request was used up by the start, and the seen mark from before still stands.
    EXPECT_FALSE(t.tour.due());
}

TEST(TourController, NoAutomaticOfferWhenNotAllowed)
{
    Tour t;
    t.tour.setAutoStartAllowed(false);
    EXPECT_FALSE(t.tour.due());
    t.tour.requestReplay();
    EXPECT_EQ(t.tour.due(), Audience::replay);
}

TEST(TourStep, OrderAndRawValues)
{
    // Raw values run from 0 (who) to 6 (quickCopy), so -1 and 7 are the nearest values outside.
    EXPECT_FALSE(tourStepFromRaw(-1));
    EXPECT_FALSE(tourStepFromRaw(7));
    EXPECT_EQ(tourStepFromRaw(3), TourStep::read);
    EXPECT_FALSE(previousStep(TourStep::who));
    EXPECT_FALSE(nextStep(TourStep::quickCopy));
    EXPECT_EQ(nextStep(TourStep::copy), TourStep::quickCopy);
}

}  // namespace
}  // namespace ostrel
