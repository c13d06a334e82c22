#pragma once

// The one-line privacy statement with its lock, at the foot of the welcome page and of the
// General tab of Settings.

#include <QWidget>

namespace ostrel {

class PrivacyLine : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyLine(QWidget* parent = nullptr);

    static QString text();
};

}  // namespace ostrel
