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
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

}  // namespace

std::unique_ptr<StartupProbe> StartupProbe::fromEnvironment()
{
    const QString file = qEnvironmentVariable("OSTREL_STARTUP_PROBE");
    if (file.isEmpty())
        return nullptr;
    return std::make_unique<StartupProbe>(file);
}

StartupProbe::StartupProbe(QString file) : file_(std::move(file))
{
    clock_.start();
    heartbeat_.setTimerType(Qt::PreciseTimer);
    heartbeat_.setInterval(beatMs);
    connect(&heartbeat_, &QTimer::timeout, this, &StartupProbe::beat);
    heartbeat_.start();
}

void StartupProbe::watch(QWidget* page)
{
    if (page != nullptr && !reported_)
        page->installEventFilter(this);
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !reported_) {
        watched->removeEventFilter(this);
        // Reported once the paint has been delivered.
        QTimer::singleShot(0, this, &StartupProbe::report);
    }
    return QObject::eventFilter(watched, event);
}

void StartupProbe::beat()
{
    const qint64 now = clock_.elapsed();
    if (lastBeat_ != 0) {
        const qint64 late = now - lastBeat_ - beatMs;
        worstLate_ = std::max(worstLate_, late);
        if (late >= reportedLateMs)
            lateBeats_.append(QStringLiteral("late at_ms=%1 late_ms=%2 held=%3").arg(now).arg(late).arg(deliveries_.describe(6)));
    }
    lastBeat_ = now;
    deliveries_.beat();
}

void StartupProbe::report()
{
    if (reported_)
        return;
    reported_ = true;
    heartbeat_.stop();
    QFile out(file_);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(QStringLiteral("ready_ms=%1 worst_late_ms=%2 peak_rss_kb=%3\n")
                      .arg(clock_.elapsed())
                      .arg(worstLate_)
                      .arg(peakResidentKB())
                      .toUtf8() +
                  lateBeats_.join(QLatin1Char('\n')).toUtf8() + (lateBeats_.isEmpty() ? "" : "\n"));
    QCoreApplication::quit();
}

}  // namespace ostrel
