/*
 * Lays text out on a single unwrapped line with emoji formats applied, then paints it whole or
 * shortened with an ellipsis. Measuring and painting use the same kind of layout, made for the
 * painter's own font and device, so the width tested is the width drawn.
 */
#include "app/style/EmojiTextLine.h"

#include "app/style/ColourEmojiFont.h"

#include <QFont>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <memory>

namespace ostrel::EmojiTextLine {

namespace {

// `text` laid out on one line in `font`, its emoji in colour.
std::unique_ptr<QTextLayout> laidOut(const QString& text, const QFont& font, const QPaintDevice* device)
{
    auto layout = std::make_unique<QTextLayout>(text, font, device);
    layout->setFormats(ColourEmoji::withColourEmoji(text, {}, font));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

double widthOf(const QTextLayout& layout)
{
    return layout.lineCount() > 0 ? layout.lineAt(0).naturalTextWidth() : 0.0;
}

void drawAt(QPainter& painter, const QTextLayout& layout, QPointF start)
{
    if (layout.lineCount() == 0)
        return;
    // A layout is drawn from its top, the caller gives a baseline: baseline 40 with ascent 12
    // starts at 28.
    layout.draw(&painter, QPointF(start.x(), start.y() - layout.lineAt(0).ascent()));
}

}  // namespace

std::optional<double> draw(QPainter& painter, const QString& text, QPointF start, double right)
{
    const std::unique_ptr<QTextLayout> whole = laidOut(text, painter.font(), painter.device());
    const double shown = widthOf(*whole);
    if (start.x() + shown <= right) {
        drawAt(painter, *whole, start);
        return start.x() + shown;
    }
    // Cut between characters, never inside an emoji's sequence, where the rest and "…" fit.
    static const QString ellipsis = QStringLiteral("\u2026");
    // With start 10, right 100 and an ellipsis 12 wide, 78 is left for text. At 0 or less the cut
    // stays 0 and the ellipsis is drawn alone.
    const double room = right - start.x() - widthOf(*laidOut(ellipsis, painter.font(), painter.device()));
    int cut = 0;
    if (room > 0 && whole->lineCount() > 0) {
        const QTextLine line = whole->lineAt(0);
        cut = line.xToCursor(room, QTextLine::CursorOnCharacter);
        // Steps back by whole cursor positions until the kept text's edge lies within the room.
        while (cut > 0 && line.cursorToX(cut) > room)
            cut = whole->previousCursorPosition(cut);
    }
    QString kept = text.left(cut);
    // Trailing spaces go, so that the ellipsis follows a visible character.
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    drawAt(painter, *laidOut(kept + ellipsis, painter.font(), painter.device()), start);
    return std::nullopt;
}

}  // namespace ostrel::EmojiTextLine
