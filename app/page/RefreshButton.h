#pragma once

// The sidebar's refresh button: an arrow that turns while a refresh runs (not under Reduce
// Motion), with an accent dot while new messages wait; it names the Refresh command's keys.

#include <QAbstractButton>

class QVariantAnimation;

namespace ostrel {

class AppModel;
class MotionValue;

class RefreshButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit RefreshButton(AppModel& model, QWidget* parent = nullptr);

    // The tooltip for the model's state, naming the Refresh command's shortcut.
    static QString tooltip(bool newActivity);
    bool spinning() const;
    bool dotShown() const { return dot_; }

    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    AppModel& model_;
    QVariantAnimation* spin_;
    MotionValue* dotPresence_;
    bool dot_ = false;
};

}  // namespace ostrel
