#include "app/documents/PDFRendererEmoji.h"

#include "app/documents/PDFRendererActualText.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace ostrel::PDFRenderer {
namespace {

bool anyColour(const QList<QGlyphRun>& runs, EmojiPictures& pictures)
{
    return std::any_of(runs.begin(), runs.end(),
                       [&](const QGlyphRun& run) { return pictures.isColour(run.rawFont()); });
}

// `cluster` set on one line in `font` at the picture size, or nothing when no glyph of it is in
// colour.
std::optional<EmojiPictures::Picture> drawn(const QString& cluster, QFont font, QColor ink, EmojiPictures& pictures)
{
    font.setPixelSize(EmojiPictures::pictureSize);
    QTextLayout layout(cluster, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    if (!line.isValid() || !anyColour(layout.glyphRuns(), pictures))
        return std::nullopt;
    // Drawn with room all round, then cut to its ink: a glyph's ink may reach past its advance
    // and its line's height (a flag's does).
    const QPoint pen(EmojiPictures::pictureSize, EmojiPictures::pictureSize * 2);
    QImage canvas(static_cast<int>(std::ceil(line.naturalTextWidth())) + 3 * EmojiPictures::pictureSize,
                  4 * EmojiPictures::pictureSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(ink);
    layout.draw(&painter, QPointF(pen) - QPointF(0, line.ascent()));
    painter.end();
    int left = canvas.width();
    int right = -1;
    int top = canvas.height();
    int bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(row[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return std::nullopt;
    const QRect inked(QPoint(left, top), QPoint(right, bottom));
    return EmojiPictures::Picture{canvas.copy(inked), QRectF(inked.translated(-pen))};
}

}  // namespace

const EmojiPictures::Picture& EmojiPictures::picture(const QString& cluster, const QFont& colourFont,
                                                     const QFont& fallback, QColor ink)
{
    const QString family = colourFont.family();
    const QString key = family + QChar(0x1F) + QString::number(ink.rgba()) + QChar(0x1F) + cluster;
    if (const auto found = pictures_.find(key); found != pictures_.end())
        return found->second;
    // The colour font's own family first: there a sequence joined by zero width joiners is one
    // glyph, where the page's layout may take a part of it from another font.
    std::optional<Picture> made;
    if (!family.isEmpty()) {
        QFont own(family);
        own.setStyleStrategy(QFont::NoFontMerging);
        made = drawn(cluster, own, ink, *this);
    }
    if (!made)
        made = drawn(cluster, fallback, ink, *this);
    return pictures_.emplace(key, made.value_or(Picture{})).first->second;
}

namespace {

// Whether the text layer gives a character back from its glyph alone: in these blocks each
// character is one glyph of its own, drawn in the order written, in the pages' face. Text of
// other blocks is looked at word by word.
bool oneGlyphEach(char16_t c)
{
    if (c < 0x0300)
        return true;
    return (c >= 0x0370 && c < 0x0483) || (c >= 0x048A && c < 0x0530) || (c >= 0x1E00 && c < 0x2000) ||
           (c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x2060) || (c >= 0x2070 && c < 0x20D0) ||
           (c >= 0x2100 && c < 0x2C00);
}

std::vector<QGlyphRun> drawnRuns(const QTextLine& line, int from, int to)
{
    std::vector<QGlyphRun> runs;
    if (to <= from)
        return runs;
    for (const QGlyphRun& run : line.glyphRuns(from, to - from))
        if (!run.glyphIndexes().isEmpty())
            runs.push_back(run);
    return runs;
}

// Whether the glyphs of [from, to) are its characters' own, one each, in the order written, so
// that the text layer reads them back: not for a conjunct, a vowel sign drawn before its
// consonant, or a character no font has.
bool readsBack(const std::vector<QGlyphRun>& runs, const QString& text, int from, int to, EmojiPictures& fonts)
{
    const bool shown = std::all_of(runs.begin(), runs.end(), [&](const QGlyphRun& run) {
        return fonts.isText(run.rawFont()) && !run.glyphIndexes().contains(0);
    });
    if (runs.empty() || !shown)
        return false;
    // Readers put text drawn right to left back in reading order themselves, joined letters
    // included; an actual text there would be turned round a second time.
    if (std::any_of(runs.begin(), runs.end(), [](const QGlyphRun& run) { return run.isRightToLeft(); }))
        return true;
    return runs.size() == 1 &&
           runs.front().glyphIndexes() == runs.front().rawFont().glyphIndexesForString(text.mid(from, to - from));
}

struct Piece {
    int from;
    int to;
    const EmojiSpan* emoji;  // none: text marked for the text layer
};

// The words of [from, to) that the text layer would not read back, outside the emoji.
void addUnreadable(std::vector<Piece>& pieces, const QTextLine& line, const QString& text, int from, int to,
                   EmojiPictures& fonts)
{
    for (int at = from; at < to;) {
        while (at < to && text[at].isSpace())
            ++at;
        int wordEnd = at;
        bool plain = true;
        while (wordEnd < to && !text[wordEnd].isSpace())
            plain = oneGlyphEach(text[wordEnd++].unicode()) && plain;
        if (!plain && !readsBack(drawnRuns(line, at, wordEnd), text, at, wordEnd, fonts))
            pieces.push_back({at, wordEnd, nullptr});
        at = wordEnd;
    }
}

}  // namespace

void drawLine(QPainter& painter, const QTextLine& line, const QString& text, const std::vector<EmojiSpan>& emoji,
              QPointF offset, QColor ink, const QFont& fallback, EmojiPictures& pictures)
{
    const int start = line.textStart();
    const int end = start + line.textLength();
    const bool plain = std::all_of(text.begin() + start, text.begin() + end,
                                   [](QChar c) { return oneGlyphEach(c.unicode()); });
    const auto first = std::lower_bound(emoji.begin(), emoji.end(), start,
                                        [](const EmojiSpan& span, int at) { return span.to <= at; });
    if (plain && (first == emoji.end() || first->from >= end)) {
        line.draw(&painter, offset);
        return;
    }
    // The line's emoji, and between them the words the text layer would lose.
    std::vector<Piece> pieces;
    int at = start;
    for (auto span = first; span != emoji.end() && span->from < end; ++span) {
        if (!plain)
            addUnreadable(pieces, line, text, at, span->from, pictures);
        pieces.push_back({span->from, span->to, &*span});
        at = span->to;
    }
    if (!plain)
        addUnreadable(pieces, line, text, at, end, pictures);
    if (pieces.empty()) {
        line.draw(&painter, offset);
        return;
    }

    const auto drawRange = [&](int from, int to) {
        for (const QGlyphRun& run : drawnRuns(line, from, to))
            painter.drawGlyphRun(offset, run);
    };
    const double baseline = line.y() + line.ascent();
    at = start;
    for (const Piece& piece : pieces) {
        drawRange(at, piece.from);
        at = piece.to;
        const QString characters = text.mid(piece.from, piece.to - piece.from);
        const double left = std::min(line.cursorToX(piece.from), line.cursorToX(piece.to));
        const QPointF pen = offset + QPointF(left, baseline);
        if (piece.emoji == nullptr) {
            // The mark goes just before the word's glyphs, which the text layer then reads as
            // the word's characters. Glyphs of no font (boxes where no font has the script) are drawn as shapes, the
            // others each as a text object of its own, which the mark's span covers.
            std::vector<QGlyphRun> texts;
            std::vector<QGlyphRun> shapes;
            for (const QGlyphRun& run : drawnRuns(line, piece.from, piece.to))
                (pictures.isText(run.rawFont()) ? texts : shapes).push_back(run);
            if (texts.empty()) {
                // Nothing of it is text: the mark alone carries it, as wide as the word.
                const double width = std::abs(line.cursorToX(piece.to) - line.cursorToX(piece.from));
                if (drawActualTextMark(painter, pen, fallback.pixelSize(), width))
                    pictures.marked({characters});
            } else if (drawActualTextMark(painter, pen, fallback.pixelSize(), 0)) {
                pictures.marked({characters, static_cast<int>(texts.size())});
            }
            for (const QGlyphRun& run : texts)
                painter.drawGlyphRun(offset, run);
            for (const QGlyphRun& run : shapes)
                painter.drawGlyphRun(offset, run);
            continue;
        }
        // The stand-in the layout holds in the emoji's place is not drawn: the picture is.
        const EmojiSpan& span = *piece.emoji;
        const double advance = std::abs(line.cursorToX(piece.to) - line.cursorToX(piece.from));
        const EmojiPictures::Picture& picture = pictures.picture(characters, span.font, fallback, ink);
        if (!picture.image.isNull()) {
            // At the glyph's size from the cluster's leading edge on the baseline, made smaller
            // when it would reach over the next character.
            const double scale = span.font.pixelSize() / double(EmojiPictures::pictureSize);
            QRectF box(pen + picture.box.topLeft() * scale, picture.box.size() * scale);
            const double reach = box.right() - (pen.x() + advance);
            if (reach > 0 && box.width() > 0) {
                const double fit = std::max(0.0, box.width() - reach) / box.width();
                box = QRectF(box.x(), box.center().y() - box.height() * fit / 2, box.width() * fit,
                             box.height() * fit);
            }
            painter.drawImage(box, picture.image);
        }
        // Its characters stay in the text layer even when no picture of it could be made.
        if (drawActualTextMark(painter, pen, span.font.pixelSize(), advance))
            pictures.marked({characters});
    }
    drawRange(at, end);
}

}  // namespace ostrel::PDFRenderer
