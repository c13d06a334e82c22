#pragma once

// The row above the expanded timeline's chart: the dates button that opens the exact-dates
// popover, the readout, Trim to Fit while the range is too long, and Done.

#include <QAbstractButton>
#include <QWidget>

namespace ostrel {

class PressScaleEffect;
class SecondaryGlassButton;

// The shown range's title with a chevron, as one pressable label.
class TimelineDatesButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TimelineDatesButton(QWidget* parent);
    void setTitle(const QString& title);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PressScaleEffect* pressScale_;
};

// One line of secondary text in the callout face.
class TimelineReadout : public QWidget {
    Q_OBJECT
public:
    explicit TimelineReadout(QWidget* parent);
    void setText(const QString& text);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

class TimelineHeader : public QWidget {
    Q_OBJECT
public:
    explicit TimelineHeader(QWidget* parent);

    // What the row shows now.
    struct Content {
        QString datesTitle;
        QString readout;
        bool offersTrim = false;
        QString trimTooltip;
    };
    void present(const Content& content);

    TimelineDatesButton* datesButton() const { return dates_; }
    TimelineReadout* readout() const { return readout_; }
    SecondaryGlassButton* trimButton() const { return trim_; }
    SecondaryGlassButton* doneButton() const { return done_; }

Q_SIGNALS:
    void datesRequested();
    void trimToFitRequested();
    void doneRequested();

private:
    TimelineDatesButton* dates_;
    TimelineReadout* readout_;
    SecondaryGlassButton* trim_;
    SecondaryGlassButton* done_;
};

}  // namespace ostrel
