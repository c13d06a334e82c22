#pragma once

// SIGTERM (and SIGINT) turned into a Qt signal on the main thread, through a pipe the
// handler writes one byte to, so that the application quits the way Quit does; and the
// process ending regardless when that quit does not come.

#include <QObject>
#include <QSocketNotifier>

#include <chrono>
#include <memory>

namespace ostrel {

class TerminationSignal : public QObject {
    Q_OBJECT
public:
    // Time enough for the settings to be written out and the work in hand to stop: a quit
    // in the middle of loading a million messages takes some seconds.
    static constexpr std::chrono::seconds defaultGrace{20};

    // A quit that has not ended the process `grace` after the first signal, or a second
    // signal, ends it as the signal does by default. `grace` stands in for the default in tests.
    explicit TerminationSignal(QObject* parent = nullptr, std::chrono::seconds grace = defaultGrace);
    ~TerminationSignal() override;

signals:
    void received();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace ostrel
