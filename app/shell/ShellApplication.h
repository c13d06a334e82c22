#pragma once

// The application object: a QApplication whose every event delivery is recorded in the
// EventContext, so that code run by an event can ask whether a key caused it.

#include <QApplication>

namespace ostrel {

class ShellApplication : public QApplication {
    Q_OBJECT
public:
    ShellApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ostrel
