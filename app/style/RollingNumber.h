#pragma once

// A one-line label whose digits roll to their new values when its text changes, in one of
// the kit's colours. Its text stays the label's own, which is what screen readers read.

#include "app/style/DynamicColor.h"
#include "app/style/RollingDigits.h"

#include <QLabel>

namespace ostrel {

class RollingNumber : public QLabel {
    Q_OBJECT
public:
    RollingNumber(DynamicColor color, QWidget* parent = nullptr);

    // Shows `text`, rolling from the text shown before unless `animated` is false.
    void roll(const QString& text, RollingDigits::Direction direction = RollingDigits::Direction::up,
              bool animated = true);
    const RollingDigits& digits() const { return *digits_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor color_;
    RollingDigits* digits_;
};

}  // namespace ostrel
