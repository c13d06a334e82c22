#pragma once

// Moving a whole part of a window (a panel made after the rest) to its place in the Tab
// order, so that the order follows what the eye reads rather than the order of creation.

#include <QList>

class QWidget;

namespace ostrel {

namespace TabOrder {

// The Tab stops inside `holder`, in the window's Tab order, `except` and what it holds left out.
QList<QWidget*> stops(const QWidget& holder, const QWidget* except = nullptr);

// Puts every Tab stop of `part`, in their order, right after `before`; nothing when `before`
// is none or in another window.
void placeAfter(QWidget* before, const QWidget& part);

}  // namespace TabOrder

}  // namespace ostrel
