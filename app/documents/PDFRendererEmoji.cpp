#include "app/documents/PDFRendererEmoji.h"

#include <QGlyphRun>
#include <QPoint>
#include <QSize>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QTextLayout>
#include <QTextLine>

#include <algorithm>
#include <map>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>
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
    const QString key = family + QChar(0x1F) + QString::number(ink.rgba(), 16) + QChar(0x1F) + cluster;
    const std::lock_guard lock(mutex_);
    if (const auto found = pictures_.find(key); found != pictures_.end())
        return found->second.picture;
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
    Made entry;
    if (made) {
        entry.picture = {key, made->box};
        entry.image = std::move(made->image);
    }
    return pictures_.emplace(key, std::move(entry)).first->second.picture;
}

int EmojiPictures::imageObject(const QString& key, FileObjects& file) const
{
    const std::lock_guard lock(mutex_);
    const auto found = pictures_.find(key);
    if (found == pictures_.end() || found->second.image.isNull())
        return 0;
    const Made& made = found->second;
    if (made.object > 0)
        return made.object;
    const QImage image = made.image.convertToFormat(QImage::Format_RGBA8888);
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
    made.object = file.reserve();
    file.setStream(made.object,
                   "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB /Interpolate true /SMask " +
                       QByteArray::number(mask) + " 0 R" + size,
                   colours);
    return made.object;
}

bool oneGlyphEach(char16_t c)
{
    if (c < 0x0300)
        return true;
    return (c >= 0x0370 && c < 0x0483) || (c >= 0x048A && c < 0x0530) || (c >= 0x1E00 && c < 0x2000) ||
           (c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x2060) || (c >= 0x2070 && c < 0x20D0) ||
           (c >= 0x2100 && c < 0x2C00);
}

namespace {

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
// that each glyph is read back as its own character.
bool readsBack(const std::vector<QGlyphRun>& runs, const QString& text, int from, int to, FontKinds& fonts)
{
    const bool shown = std::all_of(runs.begin(), runs.end(), [&](const QGlyphRun& run) {
        return fonts.isText(run.rawFont()) && !run.glyphIndexes().contains(0);
    });
    if (runs.empty() || !shown)
        return false;
    // Readers put text drawn right to left back in reading order themselves, joined letters
    // included: each glyph is read back as its own character.
    if (std::any_of(runs.begin(), runs.end(), [](const QGlyphRun& run) { return run.isRightToLeft(); }))
        return true;
    return runs.size() == 1 &&
           runs.front().glyphIndexes() == runs.front().rawFont().glyphIndexesForString(text.mid(from, to - from));
}

// The glyphs of the word [from, to), each cluster of them read back as its characters: a cluster's
// first glyph as all of them, in the order written, its other glyphs as nothing. A cluster is the
// glyphs of one or more characters that the cursor moves over at once (for a conjunct, the
// characters of the graphemes that share its glyphs).
void drawClusters(LineContent& content, const QTextLayout& layout, const QTextLine& line, const QString& text, int from,
                  int to)
{
    const std::vector<QGlyphRun> runs = drawnRuns(line, from, to);
    std::vector<std::vector<QString>> texts(runs.size());
    using Place = std::pair<size_t, size_t>;
    std::vector<std::vector<std::optional<Place>>> owners(runs.size());  // the first glyph of each glyph's cluster
    for (size_t r = 0; r < runs.size(); ++r) {
        texts[r].resize(static_cast<size_t>(runs[r].glyphIndexes().size()));
        owners[r].resize(texts[r].size());
    }
    // Where a glyph of a grapheme's runs is among the word's.
    const auto place = [&](const QGlyphRun& run, qsizetype j) -> std::optional<Place> {
        const quint32 glyph = run.glyphIndexes()[j];
        const QPointF at = run.positions()[j];
        for (size_t r = 0; r < runs.size(); ++r) {
            if (runs[r].rawFont() != run.rawFont())
                continue;
            const QList<quint32> indexes = runs[r].glyphIndexes();
            const QList<QPointF> positions = runs[r].positions();
            for (qsizetype k = 0; k < indexes.size(); ++k)
                if (indexes[k] == glyph && std::abs(positions[k].x() - at.x()) < 0.01 &&
                    std::abs(positions[k].y() - at.y()) < 0.01)
                    return std::pair(r, static_cast<size_t>(k));
        }
        return std::nullopt;
    };
    std::optional<Place> owner;
    QString pending;
    for (int at = from; at < to;) {
        int next = layout.nextCursorPosition(at, QTextLayout::SkipCharacters);
        if (next <= at || next > to)
            next = to;
        const QString characters = text.mid(at, next - at);
        std::vector<Place> matched;
        for (const QGlyphRun& run : drawnRuns(line, at, next))
            for (qsizetype j = 0; j < run.glyphIndexes().size(); ++j)
                if (const auto found = place(run, j))
                    matched.push_back(*found);
        std::sort(matched.begin(), matched.end());
        const auto fresh = std::find_if(matched.begin(), matched.end(),
                                        [&](const Place& p) { return !owners[p.first][p.second]; });
        if (fresh == matched.end()) {
            if (owner)
                texts[owner->first][owner->second] += characters;
            else
                pending += characters;
        } else {
            owner = *fresh;
            texts[owner->first][owner->second] = pending + characters;
            pending.clear();
            for (const auto& [r, k] : matched)
                if (!owners[r][k])
                    owners[r][k] = owner;
        }
        at = next;
    }
    if (owner && !pending.isEmpty())
        texts[owner->first][owner->second] += pending;
    // The cluster's characters given to its glyphs in the order they are drawn, a character each
    // and the rest to the last, so that they are read back in the order written; a glyph left
    // over is drawn as a shape, read back as nothing.
    std::map<Place, std::vector<Place>> members;
    for (size_t r = 0; r < runs.size(); ++r)
        for (size_t k = 0; k < owners[r].size(); ++k)
            if (owners[r][k])
                members[*owners[r][k]].push_back({r, k});
    std::vector<std::vector<QString>> given(runs.size());
    for (size_t r = 0; r < runs.size(); ++r)
        given[r].resize(texts[r].size());
    for (auto& [own, glyphs] : members) {
        std::sort(glyphs.begin(), glyphs.end());
        const QString& cluster = texts[own.first][own.second];
        std::vector<QString> characters;
        for (qsizetype i = 0; i < cluster.size();) {
            const qsizetype length = cluster[i].isHighSurrogate() && i + 1 < cluster.size() ? 2 : 1;
            characters.push_back(cluster.mid(i, length));
            i += length;
        }
        for (size_t g = 0; g < glyphs.size() && g < characters.size(); ++g) {
            QString& piece = given[glyphs[g].first][glyphs[g].second];
            piece = characters[g];
            if (g + 1 == glyphs.size())
                for (size_t rest = g + 1; rest < characters.size(); ++rest)
                    piece += characters[rest];
        }
    }
    // Readers put a space where a glyph's text ends well before the next text begins: the first
    // glyph of a cluster is as wide as the cluster, its others are of no width, so that the
    // cluster's text reaches to the next.
    std::vector<std::vector<double>> widths(runs.size());
    for (size_t r = 0; r < runs.size(); ++r)
        widths[r].assign(texts[r].size(), 0);
    for (size_t r = 0; r < runs.size(); ++r) {
        const QList<QPointF> positions = runs[r].positions();
        const QList<quint32> indexes = runs[r].glyphIndexes();
        const QRawFont font = runs[r].rawFont();
        const double perEm = font.pixelSize() > 0 ? 1000 / font.pixelSize() : 0;
        for (size_t k = 0; k < texts[r].size(); ++k) {
            const auto at = static_cast<qsizetype>(k);
            double delta = 0;
            if (at + 1 < positions.size()) {
                delta = positions[at + 1].x() - positions[at].x();
            } else {
                const QList<QPointF> advances =
                    font.advancesForGlyphIndexes(QList<quint32>{indexes[at]}, QRawFont::UseDesignMetrics);
                delta = advances.isEmpty() ? 0 : advances.front().x();
            }
            widths[r][k] = delta * perEm;
        }
    }
    for (size_t r = 0; r < runs.size(); ++r)
        content.glyphs(runs[r], &given[r], &widths[r]);
}

struct Piece {
    int from;
    int to;
    const EmojiSpan* emoji;  // none: a word whose glyphs are read back by cluster
};

}  // namespace

void drawLine(LineContent& content, const QTextLayout& layout, const QTextLine& line, const QString& text,
              const QString& shown, const std::vector<EmojiSpan>& emoji, QColor ink, const QFont& fallback,
              LineSetting& setting)
{
    const int start = line.textStart();
    const int end = start + line.textLength();
    const auto plainAt = [&](int i) { return oneGlyphEach(text[i].unicode()) && shown[i] == text[i]; };
    bool plain = true;
    for (int i = start; i < end && plain; ++i)
        plain = plainAt(i);
    const auto first = std::lower_bound(emoji.begin(), emoji.end(), start,
                                        [](const EmojiSpan& span, int at) { return span.to <= at; });
    content.fill(ink);
    const auto drawRange = [&](int from, int to) {
        for (const QGlyphRun& run : drawnRuns(line, from, to))
            content.glyphs(run);
    };
    if (plain && (first == emoji.end() || first->from >= end)) {
        drawRange(start, end);
        content.finish();
        return;
    }
    // The line's emoji, and between them the words whose glyphs are not one for each character.
    std::vector<Piece> pieces;
    const auto addWords = [&](int from, int to) {
        for (int at = from; at < to;) {
            while (at < to && text[at].isSpace())
                ++at;
            int wordEnd = at;
            bool plainWord = true;
            while (wordEnd < to && !text[wordEnd].isSpace())
                plainWord = plainAt(wordEnd++) && plainWord;
            if (!plainWord && !readsBack(drawnRuns(line, at, wordEnd), text, at, wordEnd, setting.kinds))
                pieces.push_back({at, wordEnd, nullptr});
            at = wordEnd;
        }
    };
    int at = start;
    for (auto span = first; span != emoji.end() && span->from < end; ++span) {
        if (!plain)
            addWords(at, span->from);
        pieces.push_back({span->from, span->to, &*span});
        at = span->to;
    }
    if (!plain)
        addWords(at, end);

    const double baseline = line.y() + line.ascent();
    at = start;
    for (const Piece& piece : pieces) {
        drawRange(at, piece.from);
        at = piece.to;
        if (piece.emoji == nullptr) {
            drawClusters(content, layout, line, text, piece.from, piece.to);
            continue;
        }
        // The stand-in the layout holds in the emoji's place is not drawn: a glyph that paints
        // its picture is, read back as the emoji's characters even when no picture could be made.
        const EmojiSpan& span = *piece.emoji;
        const QString characters = text.mid(piece.from, piece.to - piece.from);
        const double left = std::min(line.cursorToX(piece.from), line.cursorToX(piece.to));
        const QPointF pen(left, baseline);
        const double advance = std::abs(line.cursorToX(piece.to) - line.cursorToX(piece.from));
        const double size = span.font.pixelSize();
        if (size <= 0)
            continue;
        const EmojiPictures::Picture picture = setting.pictures.picture(characters, span.font, fallback, ink,
                                                                        setting.kinds);
        QRect glyphBox;
        if (!picture.key.isEmpty()) {
            // At the glyph's size from the cluster's leading edge on the baseline, made smaller
            // when it would reach over the next character.
            const double scale = size / double(EmojiPictures::pictureSize);
            QRectF box(picture.box.topLeft() * scale, picture.box.size() * scale);
            const double over = box.right() - advance;
            if (over > 0 && box.width() > 0) {
                const double fit = std::max(0.0, box.width() - over) / box.width();
                box = QRectF(box.x(), box.center().y() - box.height() * fit / 2, box.width() * fit,
                             box.height() * fit);
            }
            // In thousandths of an em, y up.
            const double unit = 1000 / size;
            glyphBox = QRect(QPoint(static_cast<int>(std::lround(box.left() * unit)),
                                    static_cast<int>(std::lround(-box.bottom() * unit))),
                             QSize(static_cast<int>(std::lround(box.width() * unit)),
                                   static_cast<int>(std::lround(box.height() * unit))));
        }
        content.emoji(picture.key, glyphBox, std::round(advance * 1000 / size), characters, pen, size);
    }
    drawRange(at, end);
    content.finish();
}

}  // namespace ostrel::PDFRenderer
