#pragma once

// SIGTERM (and SIGINT) turned into a Qt signal on the main thread, through a pipe the
// handler writes one byte to, so that the application quits the way Quit does.

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace ostrel {

class TerminationSignal : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

signals:
    void received();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace ostrel
