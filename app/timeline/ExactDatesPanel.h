#pragma once

// The exact-dates popover under the timeline's dates button: two quick presets with their
// counts, a "From" and a "To" date field and "Use These Dates". Every choice goes to the
// model and then calls `onDone`; a new panel is made, and seeded, at each opening.

// Qt's moc needs none of these, and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/DatePreset.h"
#endif

#include <QAbstractButton>
#include <QFrame>

#include <functional>
#include <optional>

class QDateEdit;

namespace ostrel {

class AppModel;
class DateTyping;
class HeroButton;
class PanelHeading;
class PressScaleEffect;

// A quick preset: its name over its count on a capsule, stronger while it is the scope.
class QuickPresetButton : public QAbstractButton {
    Q_OBJECT
public:
    QuickPresetButton(const QString& name, QWidget* parent);
    void setCount(const QString& count);
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString count_;
    bool current_ = false;
    PressScaleEffect* pressScale_;
};

class ExactDatesPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int panelWidth = 340;

    // `now` is what the fields hold when neither the scope nor the conversation gives dates;
    // `shown`, the range the timeline's header names, when there is one: the fields open on it.
    ExactDatesPanel(AppModel& model, Date now, std::function<void()> onDone, QWidget* parent = nullptr,
                    std::optional<DateRange> shown = std::nullopt);

    QDateEdit* fromField() const { return from_; }
    QDateEdit* toField() const { return to_; }
    QuickPresetButton* quickButton(DatePreset preset) const;
    HeroButton* useButton() const { return use_; }

    // "Use These Dates": the two fields' days to the model, then done.
    void useTheseDates();
    void quick(DatePreset preset);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void finish();

    AppModel& model_;
    std::function<void()> onDone_;
    PanelHeading* heading_;
    QuickPresetButton* sixMonths_;
    QuickPresetButton* ninetyDays_;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    DateTyping* typing_;
    HeroButton* use_;
    DateRange seed_;
    bool done_ = false;
};

}  // namespace ostrel
