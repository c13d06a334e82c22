#include "app/style/SectionLabel.h"

#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/KitAccessibility.h"

#include <QPainter>

namespace ostrel {

SectionLabel::SectionLabel(const QString& title, QWidget* parent) : QLabel(title, parent)
{
    installKitAccessibility();
    setTextFormat(Qt::PlainText);
    setFont(ostrel::font(FontRole::captionMedium));
}

void SectionLabel::paintEvent(QPaintEvent*)
{
    // The colour follows the window's scheme at each paint, which a palette would not.
    QPainter painter(this);
    painter.setPen(Color::textSecondary().resolved(this));
    painter.drawText(contentsRect(), static_cast<int>(alignment()), text());
}

}  // namespace ostrel
