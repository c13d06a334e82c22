#pragma once

// The sheet behind "Turn on Contacts to see names": where names come from (the desktop's
// address book, or a contacts file), "Choose a Contacts File…", and why a chosen file was
// not taken. Escape is "Not Now"; Return chooses a file.

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace ostrel {

class AppModel;

class ContactsSheet : public QWidget {
    Q_OBJECT
public:
    explicit ContactsSheet(AppModel& model, QWidget* parent = nullptr);

    static constexpr int width = 500;

    QAbstractButton* chooseButton() const { return choose_; }
    QAbstractButton* notNowButton() const { return notNow_; }
    QLabel* problemLabel() const { return problem_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void follow();

    AppModel& model_;
    QAbstractButton* choose_ = nullptr;
    QAbstractButton* notNow_ = nullptr;
    QLabel* problem_ = nullptr;
};

}  // namespace ostrel
