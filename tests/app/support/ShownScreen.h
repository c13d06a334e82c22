#pragma once

// Paints a transcript view's screen as a reader first sees it, and hands it the heights its
// measuring tasks find, for the reading view's tests.

#include "app/reading/TranscriptTextView.h"
#include "app/support/EventsUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <deque>
#include <functional>

namespace ostrel::test {

// Lets the view make the screen of a text just given ready, then paints it at once.
inline void paintShown(TranscriptTextView& view)
{
    while (view.isPreparing())
        QCoreApplication::processEvents();
    view.viewport()->repaint();
}

// How many of the view's pieces have their exact height.
inline size_t exactHeights(const TranscriptTextView& view)
{
    size_t count = 0;
    for (size_t i = 0; i < view.paragraphs().size(); ++i)
        count += view.paragraphs().isExact(i) ? 1 : 0;
    return count;
}

// Runs the measuring tasks a test holds for the view and hands every height over. Heights
// wait while the first screen of a text is made ready, which takes as many turns of the event
// loop as the machine's speed makes it, and making it ready can start measuring again: so
// this goes on until nothing is being made ready, nothing waits to be measured and every
// height is in.
inline void measureEverything(TranscriptTextView& view, std::deque<std::function<void()>>& tasks)
{
    const bool settled = processEventsUntil([&] {
        if (view.isPreparing())
            return false;
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
        for (size_t had = exactHeights(view);; had = exactHeights(view)) {
            view.takeMeasuredHeights();
            if (exactHeights(view) == had)
                break;
        }
        return tasks.empty() && !view.isPreparing() && exactHeights(view) == view.paragraphs().size();
    });
    EXPECT_TRUE(settled) << "every piece is measured";
}

}  // namespace ostrel::test
