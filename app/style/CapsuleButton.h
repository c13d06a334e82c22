#pragma once

// The base of the two capsule button styles: sizes itself from the shared metrics, takes
// clicks only inside its capsule, and shrinks while pressed.

#include "app/style/CapsuleMetrics.h"

#include <QAbstractButton>

namespace ostrel {

class PressScaleEffect;

class CapsuleButton : public QAbstractButton {
    Q_OBJECT
public:
    CapsuleButton(const QString& text, bool compact, QWidget* parent = nullptr);

    bool compact() const { return compact_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The capsule inside the shadow room.
    QRectF capsuleRect() const;

protected:
    virtual QFont labelFont() const = 0;
    // Extra width beside the label (a menu's chevron).
    virtual int accessoryWidth() const { return 0; }

    bool hitButton(const QPoint& position) const override;
    const PressScaleEffect& pressScale() const { return *pressScale_; }

private:
    bool compact_;
    PressScaleEffect* pressScale_;
};

}  // namespace ostrel
