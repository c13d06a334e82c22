#pragma once

// The capsule of every button beside the main action: a paper capsule with a hairline and a
// faint shadow, or, on a glass panel, a flat capsule of the control-track colour that turns
// stronger while pressed. Its label fades to 40 % when disabled.

#include "app/style/CapsuleButton.h"
#include "app/style/ColorScheme.h"

namespace ostrel {

class SecondaryGlassButton : public CapsuleButton {
    Q_OBJECT
public:
    explicit SecondaryGlassButton(const QString& text, bool compact = false, QWidget* parent = nullptr);

    // The capsule behind a label, kept drawn per size and state; flat on glass.
    static void paintBackground(QPainter& painter, const QRectF& capsule, bool flat, bool pressed, ColorScheme scheme);
    // The same capsule drawn anew.
    static void paintBackgroundAfresh(QPainter& painter, const QRectF& capsule, bool flat, bool pressed,
                                      ColorScheme scheme);

protected:
    QFont labelFont() const override;
    void paintEvent(QPaintEvent* event) override;
    // Draws the label (and any accessory) inside the capsule.
    virtual void paintLabel(QPainter& painter, const QRectF& capsule, const QColor& color);
};

}  // namespace ostrel
