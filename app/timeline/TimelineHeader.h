#pragma once

// The row above the expanded timeline's chart: the dates button that opens the exact-dates
// popover, the readout, Trim to Fit while the range is too long, and Done.

#include "app/style/RollingDigits.h"

#include <QAbstractButton>
#include <QWidget>

#include <cstdint>
#include <optional>

class QGraphicsOpacityEffect;

namespace ostrel {

class MotionValue;
class PressScaleEffect;
class SecondaryGlassButton;

// The shown range's title with a chevron, as one pressable label.
class TimelineDatesButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TimelineDatesButton(QWidget* parent);
    // A new title rolls up into place unless `animated` is false.
    void setTitle(const QString& title, bool animated = true);
    const RollingDigits& title() const { return *title_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PressScaleEffect* pressScale_;
    RollingDigits* title_;
};

// One line of secondary text in the callout face. A count rolls to its new value, up or
// down as the number went; the hover text and any change without animation jump.
class TimelineReadout : public QWidget {
    Q_OBJECT
public:
    explicit TimelineReadout(QWidget* parent);
    // `count` is the number the text shows in its count form, none for the hover form.
    void setText(const QString& text, std::optional<int64_t> count = std::nullopt, bool animated = false);
    const QString& text() const { return digits_->text(); }
    const RollingDigits& digits() const { return *digits_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RollingDigits* digits_;
    std::optional<int64_t> count_;
};

class TimelineHeader : public QWidget {
    Q_OBJECT
public:
    explicit TimelineHeader(QWidget* parent);

    // What the row shows now.
    struct Content {
        QString datesTitle;
        QString readout;
        // The count the readout shows, none while it names a hovered bin.
        std::optional<int64_t> readoutCount;
        bool offersTrim = false;
        QString trimTooltip;
    };
    // Shows `content`; with `animated` the numbers roll and Trim to Fit fades in or out.
    void present(const Content& content, bool animated = false);
    // Whether Trim to Fit is offered (it may still be fading out).
    bool offersTrim() const { return offersTrim_; }
    double trimOpacity() const;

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
    bool offersTrim_ = false;
    MotionValue* trimShown_;  // 0 gone … 1 shown
    QGraphicsOpacityEffect* trimFade_;
};

}  // namespace ostrel
