#pragma once

// A small dismissible card about something that just happened on the page: a symbol, the
// note and "OK". The owner decides when it shows and what "OK" clears.

#include <QWidget>

#include <functional>

class QLabel;

namespace ostrel {

class SecondaryGlassButton;

class NoticeCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumWidth = 520;

    NoticeCard(QString symbol, QString note, std::function<void()> dismiss, QWidget* parent = nullptr);

    SecondaryGlassButton* okButton() const { return ok_; }
    QLabel* noteLabel() const { return note_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QLabel* note_;
    SecondaryGlassButton* ok_;
};

}  // namespace ostrel
