#include "app/style/KitScrollBar.h"

#include "app/style/Color.h"

#include <QAbstractScrollArea>

namespace ostrel {

KitScrollBar::KitScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    applyLook();
}

void KitScrollBar::install(QAbstractScrollArea& area)
{
    area.setVerticalScrollBar(new KitScrollBar(Qt::Vertical, &area));
    area.setHorizontalScrollBar(new KitScrollBar(Qt::Horizontal, &area));
}

QString KitScrollBar::styleSheet(const QColor& thumb, const QColor& active)
{
    const auto rgba = [](const QColor& color) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(color.alpha());
    };
    // Its own rules for every part: a part left to the desktop's style would draw its arrows
    // and its groove in the application's colours, whatever the window's scheme.
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; border: none; }"
               "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; border: none; }"
               "QScrollBar::handle { background: %1; border-radius: 3px; }"
               "QScrollBar::handle:vertical { min-height: 28px; margin: 2px; }"
               "QScrollBar::handle:horizontal { min-width: 28px; margin: 2px; }"
               "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(rgba(thumb), rgba(active));
}

void KitScrollBar::applyLook()
{
    follow(*this, thumb_);
}

void KitScrollBar::follow(QScrollBar& bar, QColor& last)
{
    const QColor ink = Color::textSecondary().resolved(&bar);
    if (ink == last)
        return;
    last = ink;
    QColor rest = ink;
    rest.setAlphaF(0.45);
    QColor active = ink;
    active.setAlphaF(0.75);
    bar.setStyleSheet(styleSheet(rest, active));
}

void KitScrollBar::paintEvent(QPaintEvent* event)
{
    // The colour follows the window's scheme at each paint: a window turning dark tells a
    // styled widget nothing.
    applyLook();
    QScrollBar::paintEvent(event);
}

}  // namespace ostrel
