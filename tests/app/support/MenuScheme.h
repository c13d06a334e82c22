#pragma once

// A window given a colour scheme as the shell gives one, and what a pop-up menu opened from it
// draws on: the checks of menus that must open in the scheme of the window they open from.

#include "app/style/Color.h"
#include "app/style/ColorScheme.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QPalette>
#include <QWidget>

namespace ostrel::test {

inline void giveScheme(QWidget& window, ColorScheme scheme)
{
    setWindowColorScheme(&window, scheme);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Color::panelBackground().resolved(scheme));
    palette.setColor(QPalette::WindowText, Color::textPrimary().resolved(scheme));
    palette.setColor(QPalette::Base, Color::panelBackground().resolved(scheme));
    palette.setColor(QPalette::Text, Color::textPrimary().resolved(scheme));
    palette.setColor(QPalette::ButtonText, Color::textPrimary().resolved(scheme));
    window.setPalette(palette);
}

// The colour of the paper `menu` draws on now: the middle of its right edge, a few pixels in,
// clear of any row's text.
inline QColor paperOf(QMenu& menu)
{
    const QImage picture = menu.grab().toImage();
    return picture.pixelColor(picture.width() - 4, picture.height() / 2);
}

// Opens `menu` beside `from`, and answers the colour of its paper before closing it.
inline QColor openedPaper(QMenu& menu, const QWidget& from)
{
    menu.popup(from.mapToGlobal(QPoint(10, 10)));
    QCoreApplication::processEvents();
    const QColor paper = paperOf(menu);
    menu.hide();
    return paper;
}

}  // namespace ostrel::test
