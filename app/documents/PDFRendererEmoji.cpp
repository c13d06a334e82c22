#include "app/documents/PDFRendererEmoji.h"

#include "app/documents/PDFRendererActualText.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextBoundaryFinder>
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

const EmojiPictures::Picture& EmojiPictures::picture(const QString& cluster, const QRawFont& colourFont,
                                                     const QFont& fallback, QColor ink)
{
    const QString family = colourFont.familyName();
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

void drawLine(QPainter& painter, const QTextLine& line, const QString& text, QPointF offset, QColor ink,
              const QFont& fallback, EmojiPictures& pictures)
{
    const int start = line.textStart();
    const int end = start + line.textLength();
    if (!ColourEmoji::mayHoldEmoji(QStringView(text).sliced(start, end - start))) {
        line.draw(&painter, offset);
        return;
    }
    // The line's clusters that draw a glyph from a colour font, with that font.
    struct Colour {
        int from;
        int to;
        QRawFont font;
    };
    std::vector<Colour> colours;
    // Only the line's own text is looked through: a line starts and ends between clusters.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.mid(start, end - start));
    for (int from = start; from < end;) {
        const qsizetype next = graphemes.toNextBoundary();
        const int to = next < 0 ? end : std::min(start + static_cast<int>(next), end);
        if (ColourEmoji::mayHoldEmoji(QStringView(text).sliced(from, to - from))) {
            const QList<QGlyphRun> runs = line.glyphRuns(from, to - from);
            const auto colour = std::find_if(runs.begin(), runs.end(), [&](const QGlyphRun& run) {
                return pictures.isColour(run.rawFont());
            });
            if (colour != runs.end())
                colours.push_back({from, to, colour->rawFont()});
        }
        from = to;
    }
    if (colours.empty()) {
        line.draw(&painter, offset);
        return;
    }

    const auto drawRange = [&](int from, int to) {
        if (to <= from)
            return;
        for (const QGlyphRun& run : line.glyphRuns(from, to - from))
            painter.drawGlyphRun(offset, run);
    };
    const double baseline = line.y() + line.ascent();
    int at = start;
    for (const Colour& colour : colours) {
        // The cluster's own glyphs are left out, even in no ink: the PDF engine would draw a
        // colour font's glyphs invisibly, and embedding it sets its face to a size that has no
        // bitmaps, after which the thread lays out and draws its emoji wrongly. Its text layer
        // could not carry most of them anyway (it maps glyphs only to characters of the basic
        // plane): a mark under the picture carries the cluster's characters instead.
        drawRange(at, colour.from);
        at = colour.to;
        const EmojiPictures::Picture& picture =
            pictures.picture(text.mid(colour.from, colour.to - colour.from), colour.font, fallback, ink);
        if (picture.image.isNull()) {
            // No picture of it could be made: what of it other fonts draw is still drawn.
            for (const QGlyphRun& run : line.glyphRuns(colour.from, colour.to - colour.from))
                if (!pictures.isColour(run.rawFont()))
                    painter.drawGlyphRun(offset, run);
            continue;
        }
        // At the glyph's size from the cluster's leading edge on the baseline, made smaller
        // when it would reach over the next character: the laid-out line keeps no more room for
        // it than the cluster's advance, which its parts from other fonts may have made narrower.
        const double left = std::min(line.cursorToX(colour.from), line.cursorToX(colour.to));
        const double advance = std::abs(line.cursorToX(colour.to) - line.cursorToX(colour.from));
        const double scale = colour.font.pixelSize() / EmojiPictures::pictureSize;
        QRectF box(offset + QPointF(left, baseline) + picture.box.topLeft() * scale, picture.box.size() * scale);
        const double reach = box.right() - (offset.x() + left + advance);
        if (reach > 0 && box.width() > 0) {
            const double fit = std::max(0.0, box.width() - reach) / box.width();
            box = QRectF(box.x(), box.center().y() - box.height() * fit / 2, box.width() * fit, box.height() * fit);
        }
        painter.drawImage(box, picture.image);
        if (drawActualTextMark(painter, offset + QPointF(left, baseline), colour.font.pixelSize(), advance))
            pictures.marked({text.mid(colour.from, colour.to - colour.from)});
    }
    drawRange(at, end);
}

}  // namespace ostrel::PDFRenderer
