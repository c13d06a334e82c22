/*
 * Checks the find session by itself: the state it holds and which change signals it sends. Open
 * flag, query, anchor and direction notify when their value changes, while focus, step and search
 * requests are counters that rise so that a repeated request is still noticed. Signal counters
 * attached to a fresh session tell the two kinds apart.
 */
#include "app/page/FindSession.h"

#include "app/support/AppTestSupport.h"

#include <gtest/gtest.h>

using namespace ostrel;
using test::SignalCount;

TEST(FindSession, OpenNotifiesTheOpenFlagOnceAndFocusEveryTime)
{
    FindSession session;
    SignalCount opened(&session, &FindSession::isOpenChanged);
    SignalCount focus(&session, &FindSession::focusRequestChanged);
    // Two calls in a row: the flag changes on the first, while the focus counter goes from 0 to 2.
    session.open();
    session.open();
    EXPECT_TRUE(session.isOpen());
    EXPECT_EQ(opened.count(), 1) << "a second open does not notify the open flag";
    EXPECT_EQ(focus.count(), 2) << "but asks for focus again";
    EXPECT_EQ(session.focusRequest(), 2);

    // Closing keeps the query.
    session.setQuery("dinner");
    session.setIsOpen(false);
    EXPECT_EQ(session.query(), "dinner");
}

// Shown without the keyboard (a match of a row the user walks past), the bar asks for no
// focus; an open() afterwards asks for it, and a show() of an open bar changes nothing.
TEST(FindSession, ShowOpensWithoutAskingForTheKeyboardUntilOpenAsks)
{
    FindSession session;
    SignalCount opened(&session, &FindSession::isOpenChanged);
    SignalCount focus(&session, &FindSession::focusRequestChanged);
    session.show();
    EXPECT_TRUE(session.isOpen());
    EXPECT_FALSE(session.wantsKeyboard());
    EXPECT_EQ(focus.count(), 0);
    session.open();
    EXPECT_TRUE(session.wantsKeyboard());
    EXPECT_EQ(focus.count(), 1);
    // The bar is already open with the keyboard, so a show here must not take the keyboard away or
    // signal the open flag again.
    session.show();
    EXPECT_TRUE(session.wantsKeyboard()) << "already open with the keyboard";
    EXPECT_EQ(opened.count(), 1);
}

TEST(FindSession, EveryStepIsARequestAlthoughTheDirectionRepeats)
{
    FindSession session;
    SignalCount steps(&session, &FindSession::stepRequestChanged);
    SignalCount direction(&session, &FindSession::stepForwardChanged);
    session.step(true);
    session.step(true);
    EXPECT_EQ(steps.count(), 2);
    EXPECT_EQ(direction.count(), 0) << "forward is the initial direction";
    // The first change of direction, hence the single direction signal, while the step counter
    // goes on from 2 to 3.
    session.step(false);
    EXPECT_FALSE(session.stepForward());
    EXPECT_EQ(session.stepRequest(), 3);
    EXPECT_EQ(direction.count(), 1);
}

TEST(FindSession, UseSeedsTheQueryOrAsksForANewSearch)
{
    FindSession session;
    SignalCount queries(&session, &FindSession::queryChanged);
    SignalCount searches(&session, &FindSession::searchRequestChanged);

    // The text differs from the empty query, so the query's own change signal announces it and a
    // search request as well would be a second notice.
    session.use("see you", 40);
    EXPECT_EQ(session.query(), "see you");
    EXPECT_EQ(session.anchor(), 40);
    EXPECT_EQ(queries.count(), 1) << "a new text is a change of the query";
    EXPECT_EQ(searches.count(), 0) << "and no search request";

    // With the text unchanged the query sends no signal, so the search request is what tells
    // listeners to look again from anchor 90.
    session.use("see you", 90);
    EXPECT_EQ(session.anchor(), 90) << "the anchor moves";
    EXPECT_EQ(queries.count(), 1);
    EXPECT_EQ(searches.count(), 1) << "the same text asks for a new search";

    // Equal writes notify nobody.
    SignalCount anchors(&session, &FindSession::anchorChanged);
    // The anchor counter was attached after the move to 90, so it counts from here on, and writing
    // 90 again must leave it at zero.
    session.setAnchor(90);
    session.setQuery("see you");
    EXPECT_EQ(anchors.count(), 0);
    EXPECT_EQ(queries.count(), 1);
}
