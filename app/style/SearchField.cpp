#include "app/style/SearchField.h"

#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/KitAccessibility.h"
#include "app/style/Symbols.h"

#include <QAction>
#include <QChildEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVariant>

namespace ostrel {

namespace {

constexpr int fieldHeight = 28;
constexpr qreal fieldRadius = 8;
constexpr int glassSize = 13;
constexpr int glassInset = 9;
constexpr qreal clearSize = 14;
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
}

void SearchField::childEvent(QChildEvent* event)
{
    QLineEdit::childEvent(event);
    // A child is whole only once it is polished: when it is added it is not yet a button.
    if (event->polished())
        if (auto* button = qobject_cast<QToolButton*>(event->child())) {
            button->installEventFilter(this);
            nameClearButton(*this);
        }
}

bool SearchField::eventFilter(QObject* watched, QEvent* event)
{
    // The desktop's stock clear icon is a pale grey shape that all but vanishes on the dark
    // field: the clear button draws the kit's own mark instead, in the colour of the
    // magnifying glass, fading in and out as Qt fades the button.
    auto* button = qobject_cast<QToolButton*>(watched);
    if (event->type() != QEvent::Paint || button == nullptr || button->defaultAction() == nullptr ||
        button->defaultAction()->objectName() != QLatin1String(clearActionName))
        return QLineEdit::eventFilter(watched, event);
    QPainter painter(button);
    painter.setRenderHint(QPainter::Antialiasing);
    const QVariant opacity = button->property("opacity");
    painter.setOpacity(opacity.isValid() ? opacity.toDouble() : 1.0);
    const QRectF mark(QPointF(0, 0), QSizeF(clearSize, clearSize));
    Symbols::paint(painter, mark.translated(QRectF(button->rect()).center() - mark.center()),
                   QStringLiteral("xmark.circle.fill"), Color::textSecondary().resolved(this));
    return true;
}

void SearchField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // Our own palette writes come back here too; only a new scheme changes the colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
}

void SearchField::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason) {
        QLineEdit::focusInEvent(event);
        return;
    }
    // A line edit reached by Tab or a shortcut selects its text as the keyboard comes in,
    // which tells screen readers of its caret and selection before Qt tells them of the focus:
    // Orca then takes the field for the one it is on already and says nothing of it. The
    // keyboard comes in plainly, told first; the text is selected on the next turn.
    QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
    QTimer::singleShot(0, this, [self = QPointer<SearchField>(this)] {
        if (self && self->hasFocus() && !self->text().isEmpty() && self->selectedText() != self->text())
            self->selectAll();
    });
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
        painter.drawRoundedRect(field.adjusted(0.5, 0.5, -0.5, -0.5), fieldRadius, fieldRadius);
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ControlColors::accentOutline().resolved(this), 2));
            painter.drawRoundedRect(field, fieldRadius, fieldRadius);
        }
        const QRectF glass(glassInset, (height() - glassSize) / 2.0, glassSize, glassSize);
        Symbols::paint(painter, glass, QStringLiteral("magnifyingglass"), Color::textSecondary().resolved(this));
    }
    QLineEdit::paintEvent(event);
}

}  // namespace ostrel
