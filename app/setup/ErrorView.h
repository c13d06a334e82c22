#pragma once

// The screen for a load that failed: the empty tray, a title, the failure's message and
// "Try Again", which starts the model over.

#include <QWidget>

class QAbstractButton;

namespace ostrel {

class AppModel;
class SetupLabel;
struct SetupServices;

class ErrorView : public QWidget {
    Q_OBJECT
public:
    ErrorView(const QString& title, const QString& message, AppModel& model, SetupServices* services,
              QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& message);
    QString title() const;
    QString message() const;
    QAbstractButton* tryAgain() const { return tryAgain_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitTexts();

    SetupLabel* title_;
    SetupLabel* message_;
    QAbstractButton* tryAgain_;
};

}  // namespace ostrel
