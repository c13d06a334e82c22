/*
 * Paints the text and a chevron as one centred group and runs the menu from the button's own click
 * signal.
 */
#include "app/style/GlassMenuButton.h"

#include "app/style/Symbols.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

namespace ostrel {

namespace {

constexpr int chevronSize = 12;
constexpr int chevronGap = 6;

}  // namespace

GlassMenuButton::GlassMenuButton(const QString& text, QMenu* menu, QWidget* parent)
    : SecondaryGlassButton(text, false, parent), menu_(menu)
{
    connect(this, &QAbstractButton::clicked, this, &GlassMenuButton::openMenu);
}

int GlassMenuButton::accessoryWidth() const
{
    return chevronGap + chevronSize;
}

void GlassMenuButton::paintLabel(QPainter& painter, const QRectF& capsule, const QColor& color)
{
    const QFont labelFont = this->labelFont();
    const double textWidth = QFontMetricsF(labelFont).horizontalAdvance(text());
    const double total = textWidth + accessoryWidth();
    // A 60 px text makes a group of 60 + 6 + 12 = 78, which starts 39 left of the capsule's
    // centre.
    const double left = capsule.center().x() - total / 2;
    painter.setFont(labelFont);
    painter.setPen(color);
    painter.drawText(QRectF(left, capsule.top(), textWidth, capsule.height()), Qt::AlignCenter, text());
    const QRectF chevron(left + textWidth + chevronGap, capsule.center().y() - chevronSize / 2.0, chevronSize,
                         chevronSize);
    Symbols::paint(painter, chevron, Symbols::chevronDown, color);
}

void GlassMenuButton::openMenu()
{
    if (menu_ == nullptr)
        return;
    // Qt has already released the button when clicked arrives, so the pressed look is set again by
    // hand. exec() blocks until the menu closes, and only then is it taken back.
    setDown(true);
    menu_->exec(mapToGlobal(capsuleRect().bottomLeft().toPoint()));
    setDown(false);
}

}  // namespace ostrel
