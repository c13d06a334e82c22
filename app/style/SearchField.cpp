#include "app/style/SearchField.h"

#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/Symbols.h"

#include <QAction>
#include <QActionEvent>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>

namespace ostrel {

namespace {

constexpr int fieldHeight = 28;
constexpr qreal radius = 8;
constexpr int glassSize = 13;
constexpr int glassInset = 9;
// The name Qt gives the action behind a line edit's clear button.
const char* const clearActionName = "_q_qlineeditclearaction";

}  // namespace

SearchField::SearchField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextMargins(glassInset + glassSize + 4, 0, 4, 0);
    applyColors();
}

QSize SearchField::sizeHint() const
{
    return {QLineEdit::sizeHint().width(), fieldHeight};
}

void SearchField::applyColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Color::textPrimary().resolved(this));
    colors.setColor(QPalette::PlaceholderText, Color::textSecondary().resolved(this));
    if (colors != palette())
        setPalette(colors);
    paintClearButton();
}

void SearchField::paintClearButton()
{
    // The desktop's stock clear icon is a pale grey shape that all but vanishes on the dark
    // field: the kit draws its own, in the colour of the magnifying glass.
    auto* clear = findChild<QAction*>(QLatin1String(clearActionName));
    if (clear == nullptr)
        return;
    const QColor color = Color::textSecondary().resolved(this);
    if (color == clearColor_ && !clear->icon().isNull())
        return;
    clearColor_ = color;
    clear->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), color));
}

void SearchField::actionEvent(QActionEvent* event)
{
    QLineEdit::actionEvent(event);
    if (event->type() == QEvent::ActionAdded && event->action()->objectName() == QLatin1String(clearActionName)) {
        clearColor_ = QColor();
        paintClearButton();
    }
}

void SearchField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // Our own palette writes come back here too; only a new scheme changes the colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
}

void SearchField::paintEvent(QPaintEvent* event)
{
    applyColors();
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF field = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setBrush(Color::panelBackground().resolved(this));
        painter.setPen(QPen(ControlColors::outline().resolved(this), 1));
        painter.drawRoundedRect(field.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ControlColors::accentOutline().resolved(this), 2));
            painter.drawRoundedRect(field, radius, radius);
        }
        const QRectF glass(glassInset, (height() - glassSize) / 2.0, glassSize, glassSize);
        Symbols::paint(painter, glass, QStringLiteral("magnifyingglass"), Color::textSecondary().resolved(this));
    }
    QLineEdit::paintEvent(event);
}

}  // namespace ostrel
