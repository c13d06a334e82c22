#pragma once

// The button look of the action bar's and Quick Copy's pull-down menus: a regular-size
// secondary capsule with a chevron that opens its menu below it.

#include "app/style/SecondaryGlassButton.h"

class QMenu;

namespace ostrel {

class GlassMenuButton : public SecondaryGlassButton {
    Q_OBJECT
public:
    GlassMenuButton(const QString& text, QMenu* menu, QWidget* parent = nullptr);

    QMenu* menu() const { return menu_; }

protected:
    int accessoryWidth() const override;
    void paintLabel(QPainter& painter, const QRectF& capsule, const QColor& color) override;

private:
    void openMenu();

    QMenu* menu_;
};

}  // namespace ostrel
