#include "app/setup/SetupNumber.h"

#include "app/style/Color.h"
#include "app/style/ControlColors.h"

#include <QApplication>
#include <QPainter>

namespace ostrel {

SetupNumber::SetupNumber(int number, QWidget* parent) : QWidget(parent), number_(number)
{
    setFixedSize(24, 24);
}

void SetupNumber::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::brandAccent().opacity(0.12).resolved(this));
    painter.drawEllipse(QRectF(rect()));
    QFont font = QApplication::font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    // The digit in the accent deepened for words: the accent itself is too light on its wash.
    painter.setPen(ControlColors::accentInk().resolved(this));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
}

}  // namespace ostrel
