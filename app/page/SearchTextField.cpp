/*
 * Keeps the owner's wish for focus, in focused_, apart from where the keyboard really is.
 * setBoundText, setFocused and showEvent compare the two and call retakeFocus when the field
 * should have the keyboard but lacks it. Navigation keys go to the owner's callbacks, and the
 * colours live in the palette, renewed when the scheme changes.
 */
#include "app/page/SearchTextField.h"

#include "app/style/Color.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

namespace ostrel {

SearchTextField::SearchTextField(const QString& placeholder, double fontSize, QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setClearButtonEnabled(false);
    // No completion, prediction or automatic capitals.
    setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = QGuiApplication::font();
    // The cast drops any fraction: 13.5 becomes 13 pixels.
    font.setPixelSize(static_cast<int>(fontSize));
    font.setWeight(QFont::Normal);
    setFont(font);
    applyColors();
}

void SearchTextField::applyColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    colors.setColor(QPalette::Text, Color::textPrimary().resolved(this));
    colors.setColor(QPalette::PlaceholderText, Color::textSecondary().resolved(this));
    setPalette(colors);
    setAutoFillBackground(false);
}

void SearchTextField::setBoundText(const QString& value)
{
    // Setting equal text again would throw the caret to the end while the user edits in the
    // middle.
    if (value != text()) {
        setText(value);
        setCursorPosition(static_cast<int>(text().size()));
    }
    if (focused_ && !hasFocus())
        retakeFocus();
}

void SearchTextField::setFocused(bool focused)
{
    // Passing false only stops the field from taking focus back; it does not give up the keyboard
    // it has.
    focused_ = focused;
    if (focused_ && !hasFocus())
        retakeFocus();
}

void SearchTextField::retakeFocus()
{
    // On the next turn of the event loop, not inside the owner's update.
    QTimer::singleShot(0, this, [this] {
        // Tested again because the wish may be withdrawn or the field hidden before this runs. A
        // hidden field gets another try from showEvent.
        if (!focused_ || window() == nullptr || !isVisible())
            return;
        setFocus(Qt::OtherFocusReason);
        setCursorPosition(static_cast<int>(text().size()));
    });
}

void SearchTextField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        if (actions_.onMove)
            actions_.onMove(-1);
        // Accepted even without a callback, so the key neither reaches the line edit's own
        // handling nor travels on to the parent widget.
        event->accept();
        return;
    case Qt::Key_Down:
        if (actions_.onMove)
            actions_.onMove(1);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (actions_.onSubmit)
            actions_.onSubmit();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (actions_.onCancel)
            actions_.onCancel();
        event->accept();
        return;
    default: QLineEdit::keyPressEvent(event);
    }
}

void SearchTextField::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    if (focused_ && !hasFocus())
        retakeFocus();
}

void SearchTextField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Our own palette writes would come back here; only a scheme change needs new colours.
        const QColor wanted = Color::textPrimary().resolved(this);
        if (palette().color(QPalette::Text) != wanted)
            applyColors();
    }
}

}  // namespace ostrel
