#pragma once

// The welcome page's detail: three numbered pills for the choices made for every
// conversation (who, how much, which AI) and the privacy line.

#include <QStringList>
#include <QWidget>

namespace ostrel {

class WelcomeDetail : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeDetail(QWidget* parent = nullptr);

    static QStringList beats();
};

}  // namespace ostrel
