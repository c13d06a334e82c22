#pragma once

// The shared "database access needed" flag: raised when start-up finds the Messages
// database present but unreadable; setup shows its access page while it is up.

#include <QObject>

namespace ostrel {

class DatabaseAccess final : public QObject {
    Q_OBJECT

public:
    static DatabaseAccess& shared();

    bool needed() const { return needed_; }
    void setNeeded(bool needed);

Q_SIGNALS:
    void neededChanged();

private:
    bool needed_ = false;
};

}  // namespace ostrel
