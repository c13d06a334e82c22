#pragma once

// The application's widget style: the base style, with the keys a menu item shows written as
// the desktop writes them (Super where Qt would say Meta).

#include <QProxyStyle>

namespace ostrel {

class DesktopKeyStyle : public QProxyStyle {
public:
    // Takes `base` (none: the application's default style).
    explicit DesktopKeyStyle(QStyle* base = nullptr);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

    // A menu item's text with its keys (the part after the tab) as the desktop writes them.
    static QString desktopItemText(const QString& text);

    // Makes this style over Fusion the application's: the application and its picture tool
    // draw their widgets with it.
    static void install();
};

}  // namespace ostrel
