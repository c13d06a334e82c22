#pragma once

// One main window's requests to its page header: trim the range to fit, and open the
// timeline panel. The fit sentence, the window's Trim to Fit command and Quick Copy's
// hand-off ask the window they mean; only that window's header answers.

#include <QObject>

class QWidget;

namespace ostrel {

class TimelineNotices final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The notices of the window `widget` is in, made on first use and owned by that window.
    static TimelineNotices& of(QWidget* widget);

    void trimToFit() { emit trimToFitRequested(); }
    void showTimeline() { emit showTimelineRequested(); }

signals:
    void trimToFitRequested();
    void showTimelineRequested();
};

}  // namespace ostrel
