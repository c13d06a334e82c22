#pragma once

// The main window's loading screen: a small spinner over one line of text, centred. The
// window shows no title while it is up.

#include <QWidget>

namespace ostrel {

class ToneLabel;

class LoadingPhase : public QWidget {
    Q_OBJECT
public:
    explicit LoadingPhase(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

private:
    ToneLabel* label_;
};

}  // namespace ostrel
