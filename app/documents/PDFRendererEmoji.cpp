#include "app/documents/PDFRendererEmoji.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTextLayout>
#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace ostrel::PDFRenderer {
namespace {

bool anyColour(const QList<QGlyphRun>& runs, FontKinds& kinds)
{
    return std::any_of(runs.begin(), runs.end(), [&](const QGlyphRun& run) { return kinds.isColour(run.rawFont()); });
}

struct Drawn {
    QImage image;
    QRectF box;
};

// `cluster` set on one line in `font` at the picture size, or nothing when no glyph of it is in
// colour.
std::optional<Drawn> drawn(const QString& cluster, QFont font, QColor ink, FontKinds& kinds)
{
    font.setPixelSize(EmojiPictures::pictureSize);
    QTextLayout layout(cluster, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    if (!line.isValid() || !anyColour(layout.glyphRuns(), kinds))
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
    return Drawn{canvas.copy(inked), QRectF(inked.translated(-pen))};
}

}  // namespace

EmojiPictures::Picture EmojiPictures::picture(const QString& cluster, const QFont& colourFont, const QFont& fallback,
                                              QColor ink, FontKinds& kinds)
{
    const QString family = colourFont.family();
    const QString key = family + QChar(0x1F) + QString::number(ink.rgba()) + QChar(0x1F) + cluster;
    const std::lock_guard lock(mutex_);
    if (const auto found = pictures_.find(key); found != pictures_.end())
        return found->second;
    // The colour font's own family first: there a sequence joined by zero width joiners is one
    // glyph, where the page's layout may take a part of it from another font.
    std::optional<Drawn> made;
    if (!family.isEmpty()) {
        QFont own(family);
        own.setStyleStrategy(QFont::NoFontMerging);
        made = drawn(cluster, own, ink, kinds);
    }
    if (!made)
        made = drawn(cluster, fallback, ink, kinds);
    Picture picture;
    if (made) {
        picture = {static_cast<int>(images_.size()), made->box};
        images_.push_back(std::move(made->image));
    }
    return pictures_.emplace(key, picture).first->second;
}

QByteArray EmojiPictures::write(FileObjects& file) const
{
    const std::lock_guard lock(mutex_);
    QByteArray resources;
    for (size_t i = 0; i < images_.size(); ++i) {
        const QImage image = images_[i].convertToFormat(QImage::Format_RGBA8888);
        const int width = image.width();
        const int height = image.height();
        QByteArray colours;
        QByteArray alpha;
        colours.reserve(qsizetype(width) * height * 3);
        alpha.reserve(qsizetype(width) * height);
        for (int y = 0; y < height; ++y) {
            const uchar* row = image.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                colours.append(reinterpret_cast<const char*>(row + x * 4), 3);
                alpha += static_cast<char>(row[x * 4 + 3]);
            }
        }
        const QByteArray size = " /Width " + QByteArray::number(width) + " /Height " + QByteArray::number(height) +
                                " /BitsPerComponent 8";
        const int mask = file.reserve();
        file.setStream(mask, "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size, alpha);
        const int object = file.reserve();
        file.setStream(object,
                       "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB /Interpolate true /SMask " +
                           QByteArray::number(mask) + " 0 R" + size,
                       colours);
        resources += " /E" + QByteArray::number(static_cast<qsizetype>(i)) + ' ' + QByteArray::number(object) + " 0 R";
    }
    return resources;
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
bool readsBack(const std::vector<QGlyphRun>& runs, const QString& text, int from, int to, FontKinds& fonts)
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
    int spaced = to;         // its end with the spaces after it that only it gives the text layer
};

// Spaces set in a face of no tables (they take the script of the word before them) are no
// text either: the piece before them gives them with its own characters, so that the text
// layer keeps the words on each side of them apart and on one line.
void takeSpaces(std::vector<Piece>& pieces, const QTextLine& line, const QString& text, int end, FontKinds& fonts)
{
    for (size_t k = 0; k < pieces.size(); ++k) {
        const int limit = k + 1 < pieces.size() ? pieces[k + 1].from : end;
        int to = pieces[k].to;
        while (to < limit && text[to].isSpace()) {
            const std::vector<QGlyphRun> runs = drawnRuns(line, to, to + 1);
            if (runs.empty() ||
                std::any_of(runs.begin(), runs.end(), [&](const QGlyphRun& run) { return fonts.isText(run.rawFont()); }))
                break;
            ++to;
        }
        pieces[k].spaced = to;
    }
}

// The words of [from, to) that the text layer would not read back, outside the emoji.
void addUnreadable(std::vector<Piece>& pieces, const QTextLine& line, const QString& text, int from, int to,
                   FontKinds& fonts)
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

void drawLine(LineContent& content, const QTextLine& line, const QString& text, const std::vector<EmojiSpan>& emoji,
              QColor ink, const QFont& fallback, LineSetting& setting)
{
    const int start = line.textStart();
    const int end = start + line.textLength();
    const bool plain = std::all_of(text.begin() + start, text.begin() + end,
                                   [](QChar c) { return oneGlyphEach(c.unicode()); });
    const auto first = std::lower_bound(emoji.begin(), emoji.end(), start,
                                        [](const EmojiSpan& span, int at) { return span.to <= at; });
    content.fill(ink);
    const auto drawRange = [&](int from, int to) {
        for (const QGlyphRun& run : drawnRuns(line, from, to))
            content.glyphs(run);
    };
    if (plain && (first == emoji.end() || first->from >= end)) {
        drawRange(start, end);
        return;
    }
    // The line's emoji, and between them the words the text layer would lose.
    std::vector<Piece> pieces;
    int at = start;
    for (auto span = first; span != emoji.end() && span->from < end; ++span) {
        if (!plain)
            addUnreadable(pieces, line, text, at, span->from, setting.kinds);
        pieces.push_back({span->from, span->to, &*span});
        at = span->to;
    }
    if (!plain)
        addUnreadable(pieces, line, text, at, end, setting.kinds);
    takeSpaces(pieces, line, text, end, setting.kinds);

    const double baseline = line.y() + line.ascent();
    at = start;
    for (const Piece& piece : pieces) {
        drawRange(at, piece.from);
        at = piece.spaced;
        const QString characters = text.mid(piece.from, piece.to - piece.from);
        const QString given = text.mid(piece.from, piece.spaced - piece.from);
        const double left = std::min(line.cursorToX(piece.from), line.cursorToX(piece.to));
        const QPointF pen(left, baseline);
        const double advance = std::abs(line.cursorToX(piece.to) - line.cursorToX(piece.from));
        const double reach = std::abs(line.cursorToX(piece.spaced) - line.cursorToX(piece.from));
        if (piece.emoji == nullptr) {
            // The word's glyphs in a span of its characters. Glyphs of no font (boxes where no
            // font has the script) are shapes: then an invisible mark as wide as the word carries
            // its characters.
            std::vector<QGlyphRun> texts;
            std::vector<QGlyphRun> shapes;
            for (const QGlyphRun& run : drawnRuns(line, piece.from, piece.to))
                (setting.kinds.isText(run.rawFont()) ? texts : shapes).push_back(run);
            content.beginSpan(given);
            if (texts.empty())
                content.mark(setting.kinds.face(fallback), pen, fallback.pixelSize(), reach);
            for (const QGlyphRun& run : texts)
                content.glyphs(run);
            content.endSpan();
            for (const QGlyphRun& run : shapes)
                content.glyphs(run);
            continue;
        }
        // The stand-in the layout holds in the emoji's place is not drawn: the picture is.
        const EmojiSpan& span = *piece.emoji;
        const EmojiPictures::Picture picture = setting.pictures.picture(characters, span.font, fallback, ink,
                                                                        setting.kinds);
        if (picture.image >= 0) {
            // At the glyph's size from the cluster's leading edge on the baseline, made smaller
            // when it would reach over the next character.
            const double scale = span.font.pixelSize() / double(EmojiPictures::pictureSize);
            QRectF box(pen + picture.box.topLeft() * scale, picture.box.size() * scale);
            const double over = box.right() - (pen.x() + advance);
            if (over > 0 && box.width() > 0) {
                const double fit = std::max(0.0, box.width() - over) / box.width();
                box = QRectF(box.x(), box.center().y() - box.height() * fit / 2, box.width() * fit,
                             box.height() * fit);
            }
            content.picture(picture.image, box);
        }
        // Its characters stay in the text layer even when no picture of it could be made.
        content.beginSpan(given);
        content.mark(setting.kinds.face(fallback), pen, span.font.pixelSize(), reach);
        content.endSpan();
    }
    drawRange(at, end);
}

}  // namespace ostrel::PDFRenderer
