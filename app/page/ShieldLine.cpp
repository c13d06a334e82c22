/*
 * Draws a shield with a status sentence beside it and does its own line breaking. heightForWidth
 * and paintEvent both take their lines from linesAt, so the height asked for and the lines drawn
 * agree at the same width. show replaces the sentence, then has the layout measure it again and
 * the widget repaint.
 */
#include "app/page/ShieldLine.h"

#include "app/style/Color.h"
#include "app/style/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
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

QStringList ShieldLine::linesAt(int width) const
{
    const QFontMetricsF metrics(ostrel::font(look_.font));
    // Kept to at least 1, so a widget narrower than the text's left edge still measures against a
    // positive width.
    const double room = std::max(1, width - look_.textLeft);
    if (!look_.breaksBetweenItems || metrics.horizontalAdvance(text_) <= room)
        return {text_};
    // The sentence's pieces, each keeping the separator it ends with: "2 found:", " 1 card
    // number,", " 1 bank account.".
    QStringList pieces;
    qsizetype start = 0;
    // A comma or colon ends a piece only when a space follows, so "1,200" stays whole.
    for (qsizetype i = 0; i < text_.size(); ++i)
        if ((text_[i] == QLatin1Char(',') || text_[i] == QLatin1Char(':')) && i + 1 < text_.size() &&
            text_[i + 1] == QLatin1Char(' ')) {
            pieces.push_back(text_.mid(start, i + 1 - start));
            start = i + 1;
        }
    pieces.push_back(text_.mid(start));
    QStringList lines;
    QString line;
    for (const QString& piece : pieces) {
        const QString longer = line + piece;
        // An empty line takes its piece however wide; the eliding below shortens it. With room for
        // 100 and pieces 40, 50 and 30 wide, the first two share a line at 90 and the third, which
        // would make 120, starts the next.
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= room) {
            line = longer;
            continue;
        }
        lines.push_back(line);
        line = piece.trimmed();
    }
    lines.push_back(line);
    for (QString& shown : lines)
        shown = metrics.elidedText(shown, Qt::ElideMiddle, room);
    return lines;
}

int ShieldLine::heightForWidth(int width) const
{
    const QFontMetricsF metrics(ostrel::font(look_.font));
    const auto lines = static_cast<int>(linesAt(width).size());
    // The first line has the full height and each further one adds a line spacing: height 20,
    // spacing 15.5 and three lines give 20 + 31 = 51.
    return look_.height + static_cast<int>(std::ceil((lines - 1) * metrics.lineSpacing()));
}

QSize ShieldLine::sizeHint() const
{
    const QFontMetricsF metrics(ostrel::font(look_.font));
    // Rounded up, since a width rounded down could leave the sentence too little room for one
    // line.
    return {look_.textLeft + static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), look_.height};
}

void ShieldLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shield stands beside the first line.
    const QRectF mark(0, (look_.height - 14) / 2.0, look_.shieldWidth, 14);
    Symbols::paint(painter, mark,
                       flagged_ ? QStringLiteral("exclamationmark.shield.fill") : QStringLiteral("checkmark.shield.fill"),
                       (flagged_ ? Color::meterOver() : Color::success()).resolved(this));
    painter.setFont(ostrel::font(look_.font));
    painter.setPen(Color::textPrimary().resolved(this));
    const QStringList lines = linesAt(width());
    const double spacing = QFontMetricsF(painter.font()).lineSpacing();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line is centred in a box of the full height, moved down one spacing per line, which
        // keeps the first level with the shield.
        const QRectF line(look_.textLeft, static_cast<double>(i) * spacing, width() - look_.textLeft, look_.height);
        painter.drawText(line, Qt::AlignVCenter | Qt::AlignLeft, lines[i]);
    }
}

}  // namespace ostrel
