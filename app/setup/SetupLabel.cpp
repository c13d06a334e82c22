/*
 * Turns text with ** marks into rich text for QLabel and keeps an unmarked copy for screen
 * readers. The colour is held apart from the text and reaches the palette only when the label
 * paints.
 */
#include "app/setup/SetupLabel.h"

#include <QApplication>

namespace ostrel {

SetupLabel::SetupLabel(const QString& text, int pixelSize, QFont::Weight weight, DynamicColor color, QWidget* parent)
    : QLabel(parent), color_(std::move(color))
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    setFont(font);
    setWordWrap(true);
    // Set outright, since automatic detection could take a text without spans for plain and show
    // "&amp;" literally.
    setTextFormat(Qt::RichText);
    setMarkedText(text);
}

void SetupLabel::setMarkedText(const QString& text)
{
    plain_ = withoutMarks(text);
    setText(markup(text));
    // The screen reader reads the sentence, not its markup.
    setAccessibleName(plain_);
}

void SetupLabel::setColor(DynamicColor color)
{
    color_ = std::move(color);
    update();
}

void SetupLabel::setCentered(bool centered)
{
    setAlignment(centered ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
}

QString SetupLabel::markup(const QString& marked)
{
    const QStringList parts = marked.split(QStringLiteral("**"));
    QString html;
    // Odd parts lie between marks: "a **b** c" splits into "a ", "b", " c", and index 1 gets the
    // span. An unclosed mark runs to the end.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString escaped = parts[i].toHtmlEscaped();
        html += i % 2 == 1 ? QStringLiteral("<span style=\"font-weight:600\">%1</span>").arg(escaped) : escaped;
    }
    return html;
}

QString SetupLabel::withoutMarks(const QString& marked)
{
    QString plain = marked;
    return plain.remove(QStringLiteral("**"));
}

void SetupLabel::paintEvent(QPaintEvent* event)
{
    QPalette shown = palette();
    shown.setColor(QPalette::WindowText, color_.resolved(this));
    shown.setColor(QPalette::Text, color_.resolved(this));
    // Setting a palette triggers another paint, so an unconditional call would keep the label
    // repainting.
    if (shown != palette())
        setPalette(shown);
    QLabel::paintEvent(event);
}

}  // namespace ostrel
