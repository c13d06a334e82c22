#pragma once

// The glass menu button of the action bar's prompt and export menus: a symbol, a title cut
// to one line within an optional width, and the chevron; icon-only in the compact row, its
// title then spoken only. The menu opens above or below it, as the screen allows.

#include "app/style/SecondaryGlassButton.h"

class QMenu;

namespace ostrel {

class ActionBarMenuButton : public SecondaryGlassButton {
    Q_OBJECT
public:
    ActionBarMenuButton(QMenu* menu, QWidget* parent = nullptr);

    // `symbol`: a symbol name, or "saved" for the check in the success colour.
    void setLabel(const QString& title, const QString& symbol, int maxTitleWidth = 0);
    void setIconOnly(bool iconOnly);
    bool iconOnly() const { return iconOnly_; }
    const QString& title() const { return title_; }
    const QString& symbol() const { return symbol_; }
    QMenu* menu() const { return menu_; }
    // The row's width with the title shown in full.
    int fullWidth() const;

protected:
    int accessoryWidth() const override;
    void paintLabel(QPainter& painter, const QRectF& capsule, const QColor& color) override;

private:
    void applyTitle();
    void openMenu();

    QMenu* menu_;
    QString title_;
    QString symbol_;
    int maxTitleWidth_ = 0;
    bool iconOnly_ = false;
};

}  // namespace ostrel
