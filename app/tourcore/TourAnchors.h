#pragma once

// The one registry of marked places in a window: the areas the guided tour points at and
// the views tips attach to. A view marks itself; the tour and the tips read the marks of
// one window. A mark made later replaces an earlier one of the same name; a hidden or
// destroyed view counts as missing.

#include "app/tourcore/TourTarget.h"

#include <QString>

#include <map>

class QWidget;

namespace ostrel {

// `view` is the tour's area `target`.
void tourTarget(QWidget* view, TourTarget target);
// A tip attached to `view` with its arrow on `edge` ("top", "bottom", "leading", "trailing");
// `clearOf`, a view around `view`, when the tip's card must stand beyond it on that edge so
// as to cover nothing of it (the page header around its timeline strip).
void ostrelTip(QWidget* view, const QString& tip, const QString& edge, QWidget* clearOf = nullptr);

namespace TourAnchors {

// The shown views of `window` (itself included) marked as the tour's areas.
std::map<TourTarget, QWidget*> targets(QWidget* window);

struct TipMark {
    QWidget* view = nullptr;
    QString edge;
    QWidget* clearOf = nullptr;
};
// The shown views of `window` that tips attach to, by tip name.
std::map<QString, TipMark> tips(QWidget* window);

}  // namespace TourAnchors

}  // namespace ostrel
