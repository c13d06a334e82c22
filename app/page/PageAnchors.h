#pragma once

// Where the page's tips attach and which views the guided tour points at. A view marks
// itself; the tips and tour read the marks of one window. Nothing is shown from here.

#include <QString>

#include <map>

class QWidget;

namespace ostrel::PageAnchors {

// A tip attached to `view` with its arrow on `edge` ("top", "bottom", "leading", "trailing").
void ostrelTip(QWidget* view, const QString& tip, const QString& edge);
// `view` is the tour's anchor of that name.
void tourTarget(QWidget* view, const QString& name);

// The marks inside one window, by tip or anchor name.
std::map<QString, QWidget*> tips(QWidget* window);
std::map<QString, QWidget*> tourTargets(QWidget* window);

}  // namespace ostrel::PageAnchors
