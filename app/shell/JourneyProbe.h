#pragma once

// A measured walk through the page for the benchmark script, switched on by the environment
// variable OSTREL_JOURNEY_PROBE (a file name). Once the ready page is painted it picks the
// largest conversation, changes the range, the AI and the plan, scrolls the reading view,
// redacts every flagged item, exports each format into OSTREL_JOURNEY_FOLDER, trims to fit
// and copies a month, as the page's controls do; it writes one line per step (how long until
// the screen showed the answer, the worst lateness of a 10 ms heartbeat on the GUI thread,
// the resident memory, what held up its latest beat), a line for every beat over 25 ms late
// with its span on the monotonic clock, then the peak, and quits. A step that does not reach
// its result writes why and ends the program with a failure status. Nothing of it exists
// unless the variable is set.

#include "app/platform/FileChooser.h"
#include "app/shell/DeliveryLog.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace ostrel {

class AppModel;
class MainView;
class TranscriptTextView;

class JourneyProbe : public QObject {
    Q_OBJECT
public:
    // Nothing when the variable is not set.
    static std::unique_ptr<JourneyProbe> fromEnvironment();
    JourneyProbe(QString file, std::filesystem::path folder);
    ~JourneyProbe() override;

    // Answers every save panel with the proposed name inside the export folder.
    FileChooser* fileChooser() { return &chooser_; }
    // Starts the walk once the page has been made.
    void watch(AppModel& model, MainView* page);
    // Fed by the application with the GUI thread's deliveries: each step's line names
    // those that held up its latest beat.
    DeliveryLog& deliveries() { return deliveries_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What ends a step: the model alone, or a paint of the reading view or of the fit
    // sentence made while the model already holds the answer.
    enum class Screen { none, page, transcript, fit };
    struct Step {
        QString name;
        std::function<void()> begin;
        std::function<bool()> done;
        Screen screen = Screen::none;
        // Whether the answer changes what the screen shows, so that only its paint ends the
        // step; otherwise a screen that already shows the answer ends it when the model does.
        bool repaints = false;
    };
    class Chooser final : public FileChooser {
    public:
        explicit Chooser(std::filesystem::path folder) : folder_(std::move(folder)) {}
        std::optional<std::filesystem::path> chooseSaveFile(const std::string& name, const std::string&) override;
        std::optional<std::filesystem::path> chooseNewFolder(const NewFolder& request) override;

    private:
        std::filesystem::path folder_;
    };

    // The walk (JourneyProbeSteps.cpp).
    std::vector<Step> steps();
    void scrollFrame();
    TranscriptTextView* readingView() const;
    // Whether the reading view shows the model's current transcript.
    bool showsCurrent() const;

    void beat();
    void check();
    void next();
    void complete(qint64 at, const QString& how);
    // The step cannot reach its result: the walk stops there and the program fails, so that
    // no time is reported for an answer that never came.
    void fail(const QString& why);
    void note(const QString& key, qint64 value);
    void write(const QString& line);
    void finish();
    bool paintCounts(QObject* watched) const;

    QString file_;
    Chooser chooser_;
    AppModel* model_ = nullptr;
    QPointer<MainView> page_;
    QElapsedTimer clock_;
    QTimer heartbeat_;
    qint64 lastBeat_ = 0;
    qint64 stepLate_ = 0;
    DeliveryLog deliveries_;
    // What held up the step's latest beat, once one was over 25 ms late.
    QString stepHeld_;
    // What was delivered around the step's delivery that took the most processor time.
    QString stepHeaviest_;
    std::int64_t stepHeaviestCpu_ = 0;
    std::vector<Step> steps_;
    int current_ = -1;
    bool running_ = false;
    qint64 stepStart_ = 0;
    qint64 settledAt_ = -1;
    QString notes_;
    QString pendingLine_;
    // The scroll step's frames, in milliseconds each.
    std::vector<double> frames_;
    mutable QPointer<TranscriptTextView> readingView_;
    QTimer frameTimer_;
};

}  // namespace ostrel
