#pragma once

// The application object: a QApplication whose every event delivery is recorded in the
// EventContext, so that code run by an event can ask whether a key caused it.

#include <QApplication>

namespace ostrel {

class DeliveryLog;

class ShellApplication : public QApplication {
    Q_OBJECT
public:
    ShellApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Times each delivery the GUI thread's event loop makes itself (not those sent from
    // inside another), and each widget's paint, into `log`; none: nothing is timed.
    void setDeliveryLog(DeliveryLog* log) { log_ = log; }

private:
    bool deliver(QObject* receiver, QEvent* event);

    DeliveryLog* log_ = nullptr;
    int depth_ = 0;
};

}  // namespace ostrel
