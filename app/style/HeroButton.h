#pragma once

// The filled, tinted capsule of a view's main action: a gradient from the tint lightened
// 14 % toward white down to the tint, a bright rim, a warm shadow and a white label. A tint
// too light for the white label to read at 4.5:1 is drawn deeper in its own hue. It darkens
// and shrinks while pressed; a disabled one looks the same.

#include "app/style/CapsuleButton.h"
#include "app/style/DynamicColor.h"

namespace ostrel {

class HeroButton : public CapsuleButton {
    Q_OBJECT
public:
    HeroButton(const QString& text, DynamicColor tint, bool compact = false, QWidget* parent = nullptr);

    const DynamicColor& tint() const { return tint_; }

    // The capsule behind a label, for anything that wears the hero look; kept drawn per size,
    // tint and state.
    static void paintBackground(QPainter& painter, const QRectF& capsule, const QColor& tint, bool pressed,
                                ColorScheme scheme);
    // The same capsule drawn anew.
    static void paintBackgroundAfresh(QPainter& painter, const QRectF& capsule, const QColor& tint, bool pressed,
                                      ColorScheme scheme);

protected:
    QFont labelFont() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor tint_;
};

}  // namespace ostrel
