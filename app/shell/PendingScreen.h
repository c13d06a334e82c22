#pragma once

// The stand-in for a screen that is not built yet: it names the view it stands for and,
// for a failure, shows the title and the failure's message.

#include <QWidget>

namespace ostrel {

class ToneLabel;

class PendingScreen : public QWidget {
    Q_OBJECT
public:
    PendingScreen(const QString& title, const QString& message = {}, QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& message);
    QString title() const;
    QString message() const;

private:
    ToneLabel* title_;
    ToneLabel* message_;
};

}  // namespace ostrel
