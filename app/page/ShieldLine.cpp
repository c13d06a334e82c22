#include "app/page/ShieldLine.h"

#include "app/style/Color.h"
#include "app/style/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ostrel {

ShieldLine::ShieldLine(Look look, QWidget* parent) : QWidget(parent), look_(look) {}

void ShieldLine::show(QString text, bool flagged)
{
    text_ = std::move(text);
    flagged_ = flagged;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

QSize ShieldLine::sizeHint() const
{
    const QFontMetricsF metrics(ostrel::font(look_.font));
    return {look_.textLeft + static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), look_.height};
}

void ShieldLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF mark(0, (height() - 14) / 2.0, look_.shieldWidth, 14);
    Symbols::paint(painter, mark,
                       flagged_ ? QStringLiteral("exclamationmark.shield.fill") : QStringLiteral("checkmark.shield.fill"),
                       (flagged_ ? Color::meterOver() : Color::success()).resolved(this));
    painter.setFont(ostrel::font(look_.font));
    painter.setPen(Color::textPrimary().resolved(this));
    const QRectF text(look_.textLeft, 0, width() - look_.textLeft, height());
    const QString shown =
        look_.elides ? QFontMetricsF(painter.font()).elidedText(text_, Qt::ElideMiddle, text.width()) : text_;
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace ostrel
