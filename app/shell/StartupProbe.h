#pragma once

// A measurement of start-up for the benchmark script, switched on by the environment
// variable OSTREL_STARTUP_PROBE (a file name): a 10 ms heartbeat whose worst lateness is
// kept, and, once the ready page (or, on a first run, the setup flow) has first been
// painted, one line in that file naming which it was, the time since the probe was made,
// that lateness and the peak resident memory, then one line for each beat over 25 ms late
// naming the deliveries that held it up; then the application quits.

#include "app/shell/DeliveryLog.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class QWidget;

namespace ostrel {

class StartupProbe : public QObject {
    Q_OBJECT
public:
    // Nothing when the variable is not set.
    static std::unique_ptr<StartupProbe> fromEnvironment();
    explicit StartupProbe(QString file);

    // Reports after the first paint of `page`.
    void watch(QWidget* page);
    // Reports after the first paint of any setup flow, wherever it is made.
    void watchSetup();
    // Fed by the application with the GUI thread's deliveries.
    DeliveryLog& deliveries() { return deliveries_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beat();
    void report(const char* shown);

    QString file_;
    QElapsedTimer clock_;
    QTimer heartbeat_;
    qint64 lastBeat_ = 0;
    qint64 worstLate_ = 0;
    DeliveryLog deliveries_;
    QStringList lateBeats_;
    bool reported_ = false;
    bool watchingSetup_ = false;
    QPointer<QWidget> watchedPage_;
};

}  // namespace ostrel
