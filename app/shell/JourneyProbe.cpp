#include "app/shell/JourneyProbe.h"

#include "app/model/AppModel.h"
#include "app/page/FitSentence.h"
#include "app/reading/TranscriptTextView.h"
#include "app/shell/MainView.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QSplitter>
#include <QWidget>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace ostrel {

namespace {

constexpr int beatMs = 10;
// A step whose answer needs no repaint ends this long after the model settled.
constexpr qint64 unpaintedMs = 150;
constexpr qint64 stepTimeoutMs = 120000;
// A beat this late is noted with the deliveries that held it up.
constexpr qint64 heldReportedMs = 25;

// The resident memory now, in kB, from /proc/self/statm: /proc/self/status costs tens of
// milliseconds in a process this large, which the heartbeat would count against the step.
qint64 residentKB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields[1].toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// The peak resident memory, in kB.
qint64 peakResidentKB()
{
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : -1;
}

}  // namespace

std::optional<std::filesystem::path> JourneyProbe::Chooser::chooseSaveFile(const std::string& name, const std::string&)
{
    return folder_ / name;
}

std::optional<std::filesystem::path> JourneyProbe::Chooser::chooseNewFolder(const NewFolder& request)
{
    return folder_ / request.proposedName;
}

std::unique_ptr<JourneyProbe> JourneyProbe::fromEnvironment()
{
    const QString file = qEnvironmentVariable("OSTREL_JOURNEY_PROBE");
    if (file.isEmpty())
        return nullptr;
    QString folder = qEnvironmentVariable("OSTREL_JOURNEY_FOLDER");
    if (folder.isEmpty())
        folder = file + QStringLiteral(".exports");
    return std::make_unique<JourneyProbe>(file, std::filesystem::path(folder.toStdString()));
}

JourneyProbe::JourneyProbe(QString file, std::filesystem::path folder) : file_(std::move(file)), chooser_(std::move(folder))
{
    clock_.start();
    QFile(file_).remove();
    heartbeat_.setTimerType(Qt::PreciseTimer);
    heartbeat_.setInterval(beatMs);
    connect(&heartbeat_, &QTimer::timeout, this, &JourneyProbe::beat);
    heartbeat_.start();
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &JourneyProbe::scrollFrame);
}

JourneyProbe::~JourneyProbe()
{
    qApp->removeEventFilter(this);
}

void JourneyProbe::watch(AppModel& model, MainView* page)
{
    if (model_ != nullptr)
        return;
    model_ = &model;
    page_ = page;
    steps_ = steps();
    // OSTREL_JOURNEY_UNTIL names the last step to take, for a measurement of the first ones.
    const QString until = qEnvironmentVariable("OSTREL_JOURNEY_UNTIL");
    const auto last = std::find_if(steps_.begin(), steps_.end(), [&until](const Step& step) { return step.name == until; });
    if (last != steps_.end())
        steps_.erase(last + 1, steps_.end());
    // Paints of the views come and go with the pages: watched application-wide.
    qApp->installEventFilter(this);
    for (const auto signal :
         {&AppModel::phaseChanged, &AppModel::fullRecordsChanged, &AppModel::isRenderingTranscriptChanged,
          &AppModel::scopeRenderInFlightChanged, &AppModel::payloadGenerationChanged, &AppModel::didCopyChanged,
          &AppModel::lastDownloadChanged, &AppModel::isIndexingContentChanged, &AppModel::coloredTranscriptChanged})
        connect(&model, signal, this, &JourneyProbe::check, Qt::QueuedConnection);
    next();
}

void JourneyProbe::beat()
{
    const qint64 now = clock_.elapsed();
    if (lastBeat_ != 0) {
        const qint64 late = now - lastBeat_ - beatMs;
        if (late >= heldReportedMs) {
            const QString held = deliveries_.describe(6);
            if (late > stepLate_)
                stepHeld_ = held;
            // Every late beat with its span on the monotonic clock, to be matched with a
            // profile's scheduling events.
            const qint64 reference = clock_.msecsSinceReference();
            const QString name = current_ < 0 ? QStringLiteral("start")
                                 : current_ < static_cast<int>(steps_.size()) ? steps_[static_cast<size_t>(current_)].name
                                                                               : QStringLiteral("end");
            write(QStringLiteral("beat=%1 late_ms=%2 from_mono_ms=%3 to_mono_ms=%4 held=%5")
                      .arg(name)
                      .arg(late)
                      .arg(reference + lastBeat_)
                      .arg(reference + now)
                      .arg(held));
        }
        stepLate_ = std::max(stepLate_, late);
    }
    if (const std::int64_t heaviest = deliveries_.heaviestCpuNanoseconds(); heaviest > stepHeaviestCpu_) {
        stepHeaviestCpu_ = heaviest;
        stepHeaviest_ = deliveries_.describe(6);
    }
    lastBeat_ = now;
    deliveries_.beat();
    check();
}

bool JourneyProbe::paintCounts(QObject* watched) const
{
    if (current_ < 0 || current_ >= static_cast<int>(steps_.size()))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || !widget->isVisible())
        return false;
    switch (steps_[static_cast<size_t>(current_)].screen) {
    case Screen::none:
        return false;
    case Screen::page:
        return page_ && widget == page_->splitter()->widget(1);
    case Screen::transcript: {
        const TranscriptTextView* view = readingView();
        return view != nullptr && widget == view->viewport();
    }
    case Screen::fit:
        for (QWidget* at = widget; at != nullptr; at = at->parentWidget())
            if (qobject_cast<FitSentence*>(at) != nullptr)
                return true;
        return false;
    }
    return false;
}

bool JourneyProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && running_ && paintCounts(watched) &&
        steps_[static_cast<size_t>(current_)].done()) {
        // Counted once the paint has been delivered.
        const int step = current_;
        QTimer::singleShot(0, this, [this, step] {
            if (step == current_ && running_)
                complete(clock_.elapsed(), QStringLiteral("painted"));
        });
    }
    return QObject::eventFilter(watched, event);
}

void JourneyProbe::check()
{
    if (!running_)
        return;
    const Step& step = steps_[static_cast<size_t>(current_)];
    const qint64 now = clock_.elapsed();
    if (now - stepStart_ > stepTimeoutMs) {
        fail(QStringLiteral("no result within %1 s").arg(stepTimeoutMs / 1000));
        return;
    }
    if (!step.done()) {
        settledAt_ = -1;
        return;
    }
    if (step.screen == Screen::none) {
        complete(now, QStringLiteral("model"));
        return;
    }
    // Its paint ends it (eventFilter).
    if (step.repaints)
        return;
    // The screen may already show the answer: then no paint comes.
    if (settledAt_ < 0)
        settledAt_ = now;
    else if (now - settledAt_ >= unpaintedMs)
        complete(settledAt_, QStringLiteral("unpainted"));
}

void JourneyProbe::note(const QString& key, qint64 value)
{
    notes_ += QStringLiteral(" %1=%2").arg(key).arg(value);
}

void JourneyProbe::write(const QString& line)
{
    QFile out(file_);
    if (out.open(QIODevice::WriteOnly | QIODevice::Append))
        out.write((line + QLatin1Char('\n')).toUtf8());
}

void JourneyProbe::complete(qint64 at, const QString& how)
{
    running_ = false;
    // The step's line is written when the next begins, so that its lateness covers the
    // work it leaves behind.
    // `begin` on the monotonic clock, to match the step with a profile's samples.
    pendingLine_ = QStringLiteral("step=%1 ms=%2 at=%3 begin_mono_ms=%8 how=%4%5 rss_kb=%6 peak_rss_kb=%7")
                       .arg(steps_[static_cast<size_t>(current_)].name)
                       .arg(at - stepStart_)
                       .arg(at)
                       .arg(how, notes_)
                       .arg(residentKB())
                       .arg(peakResidentKB())
                       .arg(clock_.msecsSinceReference() + stepStart_);
    // A short pause between steps, as between a user's clicks.
    QTimer::singleShot(300, this, &JourneyProbe::next);
}

void JourneyProbe::fail(const QString& why)
{
    if (!running_)
        return;
    running_ = false;
    frameTimer_.stop();
    heartbeat_.stop();
    write(QStringLiteral("step=%1 failed=%2 after_ms=%3")
              .arg(steps_[static_cast<size_t>(current_)].name, QString(why).replace(QLatin1Char(' '), QLatin1Char('_')))
              .arg(clock_.elapsed() - stepStart_));
    qWarning("journey: %s did not reach its result: %s", qPrintable(steps_[static_cast<size_t>(current_)].name),
             qPrintable(why));
    // After the failing step's own work has been handed back, not from inside it.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
}

void JourneyProbe::next()
{
    if (!pendingLine_.isEmpty()) {
        write(pendingLine_ + QStringLiteral(" late_ms=%1").arg(stepLate_) +
              (stepHeld_.isEmpty() ? QString() : QStringLiteral(" held=") + stepHeld_) +
              (stepHeaviest_.isEmpty() ? QString() : QStringLiteral(" heaviest=") + stepHeaviest_));
        pendingLine_.clear();
    }
    // The first step's lateness covers the start before the page was made.
    if (current_ >= 0) {
        stepLate_ = 0;
        stepHeld_.clear();
        stepHeaviest_.clear();
        stepHeaviestCpu_ = 0;
    }
    ++current_;
    notes_.clear();
    settledAt_ = -1;
    if (current_ >= static_cast<int>(steps_.size())) {
        finish();
        return;
    }
    stepStart_ = clock_.elapsed();
    running_ = true;
    steps_[static_cast<size_t>(current_)].begin();
    check();
}

void JourneyProbe::finish()
{
    heartbeat_.stop();
    write(QStringLiteral("end peak_rss_kb=%1").arg(peakResidentKB()));
    // Not quit(): that asks the windows first, and a main window may stay open.
    QCoreApplication::exit(0);
}

}  // namespace ostrel
