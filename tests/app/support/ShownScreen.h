#pragma once

// Paints a transcript view's screen as a reader first sees it, for the reading view's tests.

#include "app/reading/TranscriptTextView.h"

#include <QCoreApplication>

namespace ostrel::test {

// Lets the view make the screen of a text just given ready, then paints it at once.
inline void paintShown(TranscriptTextView& view)
{
    while (view.isPreparing())
        QCoreApplication::processEvents();
    view.viewport()->repaint();
}

}  // namespace ostrel::test
