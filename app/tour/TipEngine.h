#pragma once

// The tips' own engine: Boolean parameters, events with their donation counts, how often
// each tip was shown and whether it was put away for good, and the rule that at most one
// tip shows per local day. Its state lives in the settings under "tips.engine.*", so it
// outlasts the process; a value of the wrong type there reads as absent.

// Qt before the kit: moc cannot read <compare> on its own.
#include <QObject>
#include <QString>

#include "ostrelkit/base/Date.h"
#include "ostrelkit/platform/Settings.h"

#include <functional>
#include <map>
#include <optional>

namespace ostrel {

class TipEngine : public QObject {
    Q_OBJECT
public:
    // A tip: its identifier, how often it may show, and its rules over the engine.
    struct Tip {
        QString id;
        int maxDisplayCount = 1;
        std::function<bool(const TipEngine&)> rules;
    };

    explicit TipEngine(QObject* parent = nullptr);

    // Starts the engine over `settings`; false (and nothing changes) when it already runs.
    bool configure(Settings& settings);
    bool configured() const { return settings_ != nullptr; }
    // Stops using `settings` (they are going away); the engine may start again.
    void release(const Settings& settings);

    void define(Tip tip);

    // Parameters: false until first set.
    bool parameter(const QString& id) const;
    void setParameter(const QString& id, bool value);

    // Events: how often each was donated.
    int donations(const QString& event) const;
    void donate(const QString& event);

    // Whether `tip` may show at `now`: its rules hold, it was never put away, it has shows
    // left (or is the one on screen), and no other tip showed on the same local day.
    bool shouldDisplay(const QString& tip, Date now) const;
    // The tip came on screen: one more show, and the day is taken.
    void markDisplayed(const QString& tip, Date now);
    // The tip is put away for good (closed, or its action was done).
    void invalidate(const QString& tip);
    bool invalidated(const QString& tip) const;
    int displayCount(const QString& tip) const;
    // The tip on screen, if any.
    const QString& showing() const { return showing_; }
    void setHidden(const QString& tip);

    // Whether two dates fall on the same day of the local calendar.
    static bool sameLocalDay(Date a, Date b);

signals:
    // A parameter, a donation or a tip's state changed: rules may hold now.
    void changed();

private:
    int integer(const std::string& key) const;
    void setInteger(const std::string& key, int value);

    Settings* settings_ = nullptr;
    std::map<QString, Tip> tips_;
    QString showing_;
};

}  // namespace ostrel
