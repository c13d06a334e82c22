#include "app/reading/ColourGlyphCache.h"

#include "app/style/ColourEmoji.h"
#include "app/style/ColourEmojiFont.h"

#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLine>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace ostrel {

namespace {

struct OneLine {
    double width = 0;  // of the text after the anchor
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    double pen = 0;  // where the text after the anchor starts
    // How far the glyph of the text's last character reaches past its advance: Qt takes a
    // line's width as reaching that far when it ends on that character.
    double overhang = 0;
    QList<QGlyphRun> runs;  // the glyphs of the text after the anchor
};

// How far the first glyph of `runs` reaches past its advance (nothing for one that stays
// within it), as Qt's line breaking measures it.
double overhangOf(const QList<QGlyphRun>& runs)
{
    if (runs.isEmpty() || runs.front().glyphIndexes().isEmpty())
        return 0;
    const QRawFont font = runs.front().rawFont();
    const quint32 glyph = runs.front().glyphIndexes().front();
    const double advance = font.advancesForGlyphIndexes(QList<quint32>{glyph}).value(0).x();
    return std::max(0.0, font.boundingRect(glyph).right() - advance);
}

// Lays `text` out on one line after `anchor`, the character whose script it takes: the fonts
// Qt falls back to for a character depend on the script it is written in. A letter follows it,
// so that the line ends on that letter: Qt looks up the right bearing of a line's last glyph,
// and for a colour emoji that decodes its bitmap once more (the letter's font is the line's
// first font, whose height any line already has). `text` is set in `own` when given, the rest
// in `font`.
OneLine layOutAfter(const QString& anchor, const QString& text, const QFont& font, const QFont* own = nullptr)
{
    QTextLayout layout(anchor + text + QLatin1Char('a'), font);
    if (own != nullptr) {
        QTextCharFormat format;
        format.setFont(*own);
        layout.setFormats({{static_cast<int>(anchor.size()), static_cast<int>(text.size()), format}});
    }
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    // The shaping is kept for the positions and glyphs read after the layout: without it each
    // read shapes the text again, and shaping a colour emoji decodes its bitmap.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    if (!line.isValid())
        return {};
    const auto start = static_cast<int>(anchor.size());
    const double pen = line.cursorToX(start);
    QList<QGlyphRun> glyphs = layout.glyphRuns(start, static_cast<int>(text.size()));
    glyphs.removeIf([](const QGlyphRun& run) { return run.isEmpty() || !run.rawFont().isValid(); });
    // Qt measures the reach of the glyph cluster that holds the last character, from its first glyph.
    QList<QGlyphRun> last = layout.glyphRuns(start + static_cast<int>(text.size()) - 1, 1);
    last.removeIf([](const QGlyphRun& run) { return run.isEmpty() || !run.rawFont().isValid(); });
    return {line.cursorToX(start + static_cast<int>(text.size())) - pen,
            line.ascent(),
            line.descent(),
            line.leading(),
            pen,
            overhangOf(last),
            glyphs};
}

// The character before `at` that sets the script of what follows it (nothing when only
// common characters, spaces, digits and punctuation, stand before it).
QString scriptAnchor(const QString& text, qsizetype at)
{
    while (at > 0) {
        qsizetype start = at - 1;
        if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate())
            --start;
        const char32_t code = text.mid(start, at - start).toUcs4().value(0);
        const QChar::Script script = QChar::script(code);
        if (script != QChar::Script_Common && script != QChar::Script_Inherited)
            return text.mid(start, at - start);
        at = start;
    }
    return {};
}

// The places a line may break in `text`.
std::vector<int> breaks(const QString& text)
{
    std::vector<int> at;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype p = finder.toNextBoundary(); p >= 0; p = finder.toNextBoundary())
        if (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)
            at.push_back(static_cast<int>(p));
    return at;
}

// Whether the stand-in holds together as one character as the cluster does.
bool holdsTogether(const QString& standIn)
{
    const QString inWord = QStringLiteral("a") + standIn + QStringLiteral("a");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, inWord);
    std::vector<qsizetype> at;
    for (qsizetype p = graphemes.toNextBoundary(); p >= 0; p = graphemes.toNextBoundary())
        at.push_back(p);
    return at == std::vector<qsizetype>{1, 1 + standIn.size(), inWord.size()};
}

// Whether the stand-in breaks lines exactly as the cluster does, next to letters, spaces,
// brackets, figures, quotes and itself.
bool breaksAlike(const QString& cluster, const QString& standIn)
{
    static const std::array<QString, 6> contexts{QStringLiteral("a%1a"), QStringLiteral(" %1 "),
                                                 QStringLiteral("(%1)"), QStringLiteral("%1%1"),
                                                 QStringLiteral("1%1,"), QStringLiteral("\"%1\"")};
    return std::all_of(contexts.begin(), contexts.end(), [&](const QString& context) {
        return breaks(context.arg(cluster)) == breaks(context.arg(standIn));
    });
}

}  // namespace

bool ColourGlyphCache::isColourFont(const QRawFont& font)
{
    return colourFonts_.isColour(font);
}

std::shared_ptr<const ColourGlyphCache::Shape> ColourGlyphCache::make(const QFont& font, const QFont& around,
                                                                      const QString& anchor, const QString& cluster)
{
    const bool ownFont = !(font == around);
    const OneLine alone = layOutAfter(anchor, cluster, around, ownFont ? &font : nullptr);
    // A cluster is worth standing in for when any of its glyphs is in colour; the others (a
    // sequence partly drawn from an ordinary font) are drawn from the kept glyphs too.
    if (std::none_of(alone.runs.begin(), alone.runs.end(),
                     [this](const QGlyphRun& run) { return isColourFont(run.rawFont()); }))
        return nullptr;
    auto shape = std::make_shared<Shape>();
    for (QGlyphRun run : alone.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position -= QPointF(alone.pen, alone.ascent);
        run.setPositions(positions);
        shape->glyphs.append(run);
    }

    // An ordinary character that breaks lines as an emoji does, then a variation selector (which
    // draws nothing and holds to it) for each other unit of the cluster; letter spacing makes up
    // the advance, a whole number of 64ths of a pixel on both sides.
    // One that breaks lines as the cluster does wherever it stands is taken first; failing that
    // (a flag breaks lines before a quote, which no ordinary symbol does), one that may break
    // differently in some text, which is then checked in each text it stands in.
    static constexpr std::array<char16_t, 4> bases{0x2600, 0x263A, 0x2302, 0x25A0};
    for (const bool everywhere : {true, false}) {
        for (const char16_t base : bases) {
            QString standIn(cluster.size(), QChar(0xFE00));
            standIn[0] = QChar(base);
            if (!holdsTogether(standIn) || breaksAlike(cluster, standIn) != everywhere)
                continue;
            QFont spaced = around;
            spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0);
            const OneLine bare = layOutAfter(anchor, standIn, spaced);
            // The spacing follows each glyph cluster of the stand-in, which may be more than one
            // when its characters come from different fonts.
            spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1);
            const double spacings = std::round(layOutAfter(anchor, standIn, spaced).width - bare.width);
            if (spacings < 1)
                continue;
            spaced.setLetterSpacing(QFont::AbsoluteSpacing, (alone.width - bare.width) / spacings);
            const OneLine fitted = layOutAfter(anchor, standIn, spaced);
            const bool ordinary = std::none_of(fitted.runs.begin(), fitted.runs.end(),
                                               [this](const QGlyphRun& run) { return isColourFont(run.rawFont()); });
            // The same reach past the advance, so that a line ending on the stand-in is as full as
            // one ending on the cluster and breaks at the same place.
            if (ordinary && fitted.width == alone.width && fitted.ascent == alone.ascent &&
                fitted.descent == alone.descent && fitted.leading == alone.leading &&
                fitted.overhang == alone.overhang) {
                shape->standIn = standIn;
                shape->standInFont = spaced;
                shape->breaksAlike = everywhere;
                return shape;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<const ColourGlyphCache::Shape> ColourGlyphCache::shape(const QFont& font, const QString& cluster,
                                                                       const QString& anchor, const QFont* around)
{
    const QChar::Script script = anchor.isEmpty() ? QChar::Script_Common : QChar::script(anchor.toUcs4().value(0));
    const QString key = font.key() + QChar(0x1F) + (around != nullptr ? around->key() : QString()) + QChar(0x1F) +
                        QString::number(script) + QChar(0x1F) + cluster;
    if (const auto found = entries_.find(key); found != entries_.end()) {
        ages_.splice(ages_.begin(), ages_, found->second.age);
        return found->second.shape;
    }
    while (entries_.size() >= capacity) {
        entries_.erase(ages_.back());
        ages_.pop_back();
    }
    ages_.push_front(key);
    std::shared_ptr<const Shape> made = make(font, around != nullptr ? *around : font, anchor, cluster);
    entries_.emplace(key, Entry{made, ages_.begin()});
    return made;
}

std::optional<ColourGlyphCache::StoodIn> ColourGlyphCache::standIn(const QString& text,
                                                                    const QList<QTextLayout::FormatRange>& formats)
{
    if (!ColourEmoji::mayHoldEmoji(text))
        return std::nullopt;
    // Text written right to left is left to Qt: how it orders the stand-ins among it is not
    // known to be how it orders the emoji.
    for (const char32_t code : text.toUcs4()) {
        const QChar::Direction direction = QChar::direction(code);
        if (direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN ||
            direction == QChar::DirRLE || direction == QChar::DirRLO || direction == QChar::DirRLI)
            return std::nullopt;
    }
    // The text's clusters that hold an emoji, and the shape of each that has one.
    struct Candidate {
        int from;
        int to;
        std::shared_ptr<const Shape> shape;
        QColor pen;
    };
    std::vector<Candidate> candidates;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to >= 0; from = to, to = graphemes.toNextBoundary()) {
        if (!ColourEmoji::mayHoldEmoji(QStringView(text).sliced(from, to - from)))
            continue;
        Candidate candidate{static_cast<int>(from), static_cast<int>(to), nullptr, {}};
        // Only a cluster within one format, and not one a line is drawn through or under
        // (the line would take the stand-in's colour).
        const auto format = std::find_if(formats.begin(), formats.end(), [&](const QTextLayout::FormatRange& range) {
            return range.start <= from && range.start + range.length >= to;
        });
        if (format != formats.end() && !format->format.fontStrikeOut() && !format->format.fontUnderline()) {
            // An emoji set in the colour emoji font keeps the font of the text around it.
            const QVariant around = format->format.property(ColourEmoji::textFontProperty);
            const QFont aroundFont = around.value<QFont>();
            candidate.shape = shape(format->format.font(), text.mid(from, to - from), scriptAnchor(text, from),
                                    around.isValid() ? &aroundFont : nullptr);
            candidate.pen = format->format.foreground().color();
        }
        candidates.push_back(std::move(candidate));
    }
    // Qt picks the font of a character after an emoji or a variation selector by what stands
    // before it, so a cluster right next to an emoji left to Qt is left to Qt as well (and so
    // on along a run of them).
    const auto dropNeighbours = [&] {
        for (bool dropped = true; dropped;) {
            dropped = false;
            for (size_t i = 0; i < candidates.size(); ++i) {
                if (!candidates[i].shape)
                    continue;
                const bool leftBefore =
                    i > 0 && candidates[i - 1].to == candidates[i].from && !candidates[i - 1].shape;
                const bool leftAfter = i + 1 < candidates.size() && candidates[i + 1].from == candidates[i].to &&
                                       !candidates[i + 1].shape;
                if (leftBefore || leftAfter) {
                    candidates[i].shape = nullptr;
                    dropped = true;
                }
            }
        }
    };
    dropNeighbours();
    // A stand-in that breaks lines as its cluster does only in some texts stays only where the
    // whole text breaks as it would with the clusters themselves.
    if (std::any_of(candidates.begin(), candidates.end(),
                    [](const Candidate& candidate) { return candidate.shape && !candidate.shape->breaksAlike; })) {
        QString replaced = text;
        for (const Candidate& candidate : candidates)
            if (candidate.shape)
                replaced.replace(candidate.from, candidate.to - candidate.from, candidate.shape->standIn);
        if (breaks(replaced) != breaks(text)) {
            for (Candidate& candidate : candidates)
                if (candidate.shape && !candidate.shape->breaksAlike)
                    candidate.shape = nullptr;
            dropNeighbours();
        }
    }
    StoodIn stood;
    for (Candidate& candidate : candidates)
        if (candidate.shape)
            stood.clusters.push_back({candidate.from, std::move(candidate.shape), candidate.pen});
    if (stood.clusters.empty())
        return std::nullopt;

    stood.text = text;
    for (const StoodIn::Cluster& cluster : stood.clusters)
        stood.text.replace(cluster.start, cluster.shape->standIn.size(), cluster.shape->standIn);
    // Each format cut around the stand-ins within it.
    auto cluster = stood.clusters.begin();
    for (const QTextLayout::FormatRange& range : formats) {
        int at = range.start;
        const int end = range.start + range.length;
        for (; cluster != stood.clusters.end() && cluster->start < end; ++cluster) {
            const int start = cluster->start;
            const int length = static_cast<int>(cluster->shape->standIn.size());
            if (start > at)
                stood.formats.append({at, start - at, range.format});
            QTextLayout::FormatRange hidden{start, length, range.format};
            hidden.format.setFont(cluster->shape->standInFont);
            hidden.format.setForeground(Qt::transparent);
            stood.formats.append(hidden);
            at = start + length;
        }
        if (end > at)
            stood.formats.append({at, end - at, range.format});
    }
    return stood;
}

std::vector<ColourGlyphCache::Drawn> ColourGlyphCache::place(const StoodIn& stood, const QTextLayout& layout)
{
    struct Glyphs {
        QRawFont font;
        QColor pen;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    std::vector<Glyphs> byFont;
    for (const StoodIn::Cluster& cluster : stood.clusters) {
        // Text with stand-ins runs left to right, so the pen stands where the cursor does.
        const QTextLine line = layout.lineForTextPosition(cluster.start);
        if (!line.isValid())
            continue;
        const QPointF pen(line.cursorToX(cluster.start), line.y() + line.ascent());
        for (const QGlyphRun& run : cluster.shape->glyphs) {
            const QRawFont font = run.rawFont();
            auto glyphs = std::find_if(byFont.begin(), byFont.end(), [&](const Glyphs& kept) {
                return kept.font == font && kept.pen == cluster.pen;
            });
            if (glyphs == byFont.end())
                glyphs = byFont.insert(byFont.end(), Glyphs{font, cluster.pen, {}, {}});
            glyphs->indexes.append(run.glyphIndexes());
            for (const QPointF& position : run.positions())
                glyphs->positions.append(pen + position);
        }
    }
    std::vector<Drawn> drawn(byFont.size());
    for (size_t i = 0; i < byFont.size(); ++i) {
        drawn[i].glyphs.setRawFont(byFont[i].font);
        drawn[i].glyphs.setGlyphIndexes(byFont[i].indexes);
        drawn[i].glyphs.setPositions(byFont[i].positions);
        drawn[i].pen = byFont[i].pen;
        drawn[i].bitmaps = isColourFont(byFont[i].font);
    }
    return drawn;
}

bool ColourGlyphCache::drawsAlikeWithinAPixel(const QGlyphRun& glyphs, double scale)
{
    const QRawFont font = glyphs.rawFont();
    for (const auto& [seen, at, alike] : alikeWithinAPixel_)
        if (seen == font && at == scale)
            return alike;
    // One of the glyphs drawn at each quarter of a device pixel.
    QGlyphRun one;
    one.setRawFont(font);
    one.setGlyphIndexes({glyphs.glyphIndexes().value(0)});
    const QRectF box = font.boundingRect(one.glyphIndexes().front());
    const QSize size(static_cast<int>(std::ceil((box.width() + 4) * scale)),
                     static_cast<int>(std::ceil((box.height() + 4) * scale)));
    std::optional<QImage> first;
    bool alike = !size.isEmpty();
    for (int quarter = 0; quarter < 4 && alike; ++quarter) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        one.setPositions({QPointF(1 + quarter * 0.25 / scale - box.left(), 1 - box.top())});
        painter.drawGlyphRun(QPointF(), one);
        painter.end();
        if (!first)
            first = image;
        else
            alike = image == *first;
    }
    alikeWithinAPixel_.emplace_back(font, scale, alike);
    return alike;
}

QGlyphRun ColourGlyphCache::onPixels(const Drawn& drawn, QPointF origin, const QTransform& device,
                                     const QTransform& back)
{
    if (!drawn.bitmaps || device.type() > QTransform::TxScale || device.m11() != device.m22() ||
        !drawsAlikeWithinAPixel(drawn.glyphs, device.m11()))
        return drawn.glyphs;
    QGlyphRun moved = drawn.glyphs;
    QList<QPointF> positions = moved.positions();
    for (QPointF& position : positions) {
        const QPointF at = device.map(origin + position);
        // Qt places glyphs in 64ths of a device pixel.
        const double left = std::floor(std::round(at.x() * 64) / 64);
        position.setX(back.map(QPointF(left, at.y())).x() - origin.x());
    }
    moved.setPositions(positions);
    return moved;
}

}  // namespace ostrel
