/*
 * Measures a launch up to the first paint of a watched page or of the setup flow, along with how
 * far the event loop fell behind on the way. A short repeating timer notes late beats while an
 * event filter waits for the paint. Whichever is painted first triggers report(), which writes the
 * figures to the file named in the environment and quits the application. The reported_ flag makes
 * that happen once and turns later watch calls into no-ops.
 */
#include "app/shell/StartupProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int beatMs = 10;
// A beat this late is reported with what held it up.
constexpr qint64 reportedLateMs = 25;

// VmHWM from /proc/self/status, in kB.
qint64 peakResidentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   51234 kB" loses its 6-character label, is trimmed and split at the
    // space, leaving 51234. An unreadable file or a missing line gives -1.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

// Whether `object` is a setup flow or is drawn inside one.
bool withinSetupFlow(const QObject* object)
{
    // Climbs the parents and stops at the first object that is not a widget, so events sent to
    // other objects are dismissed at once. The class is matched by its name as text: renaming it
    // or its namespace would still compile, but the flow would no longer be found.
    for (; object != nullptr && object->isWidgetType(); object = object->parent())
        if (object->inherits("ostrel::SetupFlow"))
            return true;
    return false;
}

}  // namespace

std::unique_ptr<StartupProbe> StartupProbe::fromEnvironment()
{
    const QString file = qEnvironmentVariable("OSTREL_STARTUP_PROBE");
    // An unset variable and an empty one look the same here, and both mean no probe.
    if (file.isEmpty())
        return nullptr;
    return std::make_unique<StartupProbe>(file);
}

StartupProbe::StartupProbe(QString file) : file_(std::move(file))
{
    // Elapsed times in the report count from here, the probe's construction, not from the start of
    // the process.
    clock_.start();
    // A coarse timer may fire off its mark by design, and that slack would be counted as lateness.
    heartbeat_.setTimerType(Qt::PreciseTimer);
    heartbeat_.setInterval(beatMs);
    connect(&heartbeat_, &QTimer::timeout, this, &StartupProbe::beat);
    heartbeat_.start();
}

void StartupProbe::watch(QWidget* page)
{
    if (page != nullptr && !reported_) {
        watchedPage_ = page;
        page->installEventFilter(this);
    }
}

void StartupProbe::watchSetup()
{
    // The flow is made deep inside the first-run gate, so its paint is caught on the way
    // through the application rather than on the widget.
    if (!reported_ && !watchingSetup_) {
        watchingSetup_ = true;
        QCoreApplication::instance()->installEventFilter(this);
    }
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    // While setup is watched, the filter sits on the application and sees a great many events, so
    // the cheap type test comes before the walk up the parents.
    if (event->type() != QEvent::Paint || reported_)
        return QObject::eventFilter(watched, event);
    if (watchingSetup_ && withinSetupFlow(watched)) {
        // Removed before the report is queued, so further paints of the flow do not queue more.
        QCoreApplication::instance()->removeEventFilter(this);
        watchingSetup_ = false;
        // Reported once the paint has been delivered.
        QTimer::singleShot(0, this, [this] { report("setup"); });
    } else if (watched->isWidgetType() && watched == watchedPage_) {
        watched->removeEventFilter(this);
        // A filter sees the paint before the widget does, so here too the report waits for the
        // event loop's next turn.
        QTimer::singleShot(0, this, [this] { report("ready"); });
    }
    return QObject::eventFilter(watched, event);
}

void StartupProbe::beat()
{
    const qint64 now = clock_.elapsed();
    // Zero means no beat has come yet, so the first one only sets the starting point. With the
    // last beat at 100 and this one at 145, the lateness is 145 - 100 - 10 = 35 ms, enough to be
    // listed.
    if (lastBeat_ != 0) {
        const qint64 late = now - lastBeat_ - beatMs;
        worstLate_ = std::max(worstLate_, late);
        if (late >= reportedLateMs)
            lateBeats_.append(QStringLiteral("late at_ms=%1 late_ms=%2 held=%3").arg(now).arg(late).arg(deliveries_.describe(6)));
    }
    lastBeat_ = now;
    deliveries_.beat();
}

void StartupProbe::report(const char* shown)
{
    // The page and the setup flow can both be painted before either queued report runs; the first
    // one wins.
    if (reported_)
        return;
    reported_ = true;
    heartbeat_.stop();
    // Still set when the page was painted first, in which case the application-wide filter has not
    // been removed yet.
    if (watchingSetup_)
        QCoreApplication::instance()->removeEventFilter(this);
    QFile out(file_);
    // Truncating replaces the figures of an earlier run. If the file cannot be opened nothing is
    // written, and the application quits all the same.
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(QStringLiteral("shown=%1 ready_ms=%2 worst_late_ms=%3 peak_rss_kb=%4\n")
                      .arg(QLatin1String(shown))
                      .arg(clock_.elapsed())
                      .arg(worstLate_)
                      .arg(peakResidentKB())
                      .toUtf8() +
                  lateBeats_.join(QLatin1Char('\n')).toUtf8() + (lateBeats_.isEmpty() ? "" : "\n"));
    QCoreApplication::quit();
}

}  // namespace ostrel
