#pragma once

// A label in one of the kit's colours that screen readers meet as a heading: the title of a
// sheet or a screen.

#include "app/style/ToneLabel.h"

namespace ostrel {

class HeadingLabel : public ToneLabel {
    Q_OBJECT
public:
    HeadingLabel(const QString& text, DynamicColor color, QWidget* parent = nullptr);
};

}  // namespace ostrel
