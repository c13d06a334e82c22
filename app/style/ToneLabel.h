#pragma once

// A label drawn in one of the kit's colours, resolved for its window at every paint, so
// that a change of theme shows without touching the label. Its text stays the label's
// own, which is what screen readers read.

#include "app/style/DynamicColor.h"

#include <QLabel>

namespace ostrel {

class ToneLabel : public QLabel {
    Q_OBJECT
public:
    ToneLabel(const QString& text, DynamicColor color, QWidget* parent = nullptr);

    void setColor(DynamicColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor color_;
};

}  // namespace ostrel
