#include "app/prompts/PromptFieldEmoji.h"

#include "app/style/ColourEmoji.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

bool writtenRightToLeft(const QString& text)
{
    for (const char32_t code : text.toUcs4()) {
        switch (QChar::direction(code)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

struct Measured {
    double width = 0;
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    double pen = 0;
    QList<QGlyphRun> glyphs;
};

// `cluster` laid out on one line after `anchor`, in `font` or in `format` when one is given.
Measured measure(const QString& anchor, const QString& cluster, const QFont& font, const QTextCharFormat* format)
{
    QTextLayout layout(anchor + cluster, font);
    const auto start = static_cast<int>(anchor.size());
    const auto length = static_cast<int>(cluster.size());
    if (format != nullptr)
        layout.setFormats({QTextLayout::FormatRange{start, length, *format}});
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    if (!line.isValid())
        return {};
    Measured measured;
    measured.pen = line.cursorToX(start);
    measured.width = line.cursorToX(start + length) - measured.pen;
    measured.ascent = line.ascent();
    measured.descent = line.descent();
    measured.leading = line.leading();
    measured.glyphs = layout.glyphRuns(start, length);
    measured.glyphs.removeIf([](const QGlyphRun& run) { return run.isEmpty() || !run.rawFont().isValid(); });
    return measured;
}

QTextCharFormat standInFormat(const QFont& font, qreal spacing)
{
    QFont bare = font;
    bare.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    bare.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    QTextCharFormat format;
    format.setFont(bare);
    format.setForeground(Qt::transparent);
    format.setProperty(PromptFieldEmoji::standInProperty, true);
    return format;
}

}  // namespace

bool PromptFieldEmoji::isColourFont(const QRawFont& font)
{
    return colourFonts_.isColour(font);
}

std::shared_ptr<const PromptFieldEmoji::Shape> PromptFieldEmoji::make(
    const QFont& font, const QString& cluster, const QString& anchor)
{
    const Measured emoji = measure(anchor, cluster, font, nullptr);
    if (std::none_of(emoji.glyphs.begin(), emoji.glyphs.end(),
            [this](const QGlyphRun& run) { return isColourFont(run.rawFont()); }))
        return nullptr;

    // Letter spacing follows each glyph cluster of the stand-in; how many there are shows in
    // the width one pixel of spacing adds.
    QTextCharFormat format = standInFormat(font, 0);
    const double bare = measure(anchor, cluster, font, &format).width;
    format = standInFormat(font, 1);
    const double spacings = std::round(measure(anchor, cluster, font, &format).width - bare);
    if (spacings < 1)
        return nullptr;
    format = standInFormat(font, (emoji.width - bare) / spacings);
    const Measured standIn = measure(anchor, cluster, font, &format);
    if (standIn.width != emoji.width || standIn.ascent != emoji.ascent || standIn.descent != emoji.descent ||
        standIn.leading != emoji.leading)
        return nullptr;

    auto shape = std::make_shared<Shape>();
    shape->standIn = format;
    for (QGlyphRun run : emoji.glyphs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position -= QPointF(emoji.pen, emoji.ascent);
        run.setPositions(positions);
        shape->glyphs.append(run);
    }
    return shape;
}

std::shared_ptr<const PromptFieldEmoji::Shape> PromptFieldEmoji::shape(
    const QFont& font, const QString& cluster, const QString& anchor)
{
    const QChar::Script script = anchor.isEmpty() ? QChar::Script_Common : QChar::script(anchor.toUcs4().value(0));
    return kept(font.key(), font, cluster, anchor, script);
}

std::shared_ptr<const PromptFieldEmoji::Shape> PromptFieldEmoji::kept(
    const QString& fontKey, const QFont& font, const QString& cluster, const QString& anchor, QChar::Script script)
{
    QString key = fontKey;
    key += QChar(0x1F);
    key += QChar(0x20 + script);
    key += cluster;
    if (const auto found = shapes_.find(key); found != shapes_.end())
        return found->second;
    if (shapes_.size() >= capacity)
        shapes_.clear();
    std::shared_ptr<const Shape> made = make(font, cluster, anchor);
    shapes_.emplace(std::move(key), made);
    return made;
}

std::vector<PromptFieldEmoji::Cluster> PromptFieldEmoji::clusters(const QString& text, const QFont& font)
{
    // Right-to-left text is left to Qt: where it places a cluster is not simply where its first
    // character's cursor stands.
    if (!ColourEmoji::mayHoldEmoji(text) || writtenRightToLeft(text))
        return {};
    // Every cluster that may hold an emoji, with its shape when it is stood in for. Each takes
    // the script of the nearest character before it written in a script of its own (spaces,
    // digits, punctuation and emoji take the script around them).
    std::vector<Cluster> candidates;
    const QString fontKey = font.key();
    QString anchor;
    QChar::Script script = QChar::Script_Common;
    qsizetype scanned = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to >= 0; from = to, to = graphemes.toNextBoundary()) {
        if (!ColourEmoji::mayHoldEmoji(QStringView(text).sliced(from, to - from)))
            continue;
        for (; scanned < from; ++scanned) {
            const bool pair =
                text[scanned].isHighSurrogate() && scanned + 1 < from && text[scanned + 1].isLowSurrogate();
            const char32_t code =
                pair ? QChar::surrogateToUcs4(text[scanned], text[scanned + 1]) : text[scanned].unicode();
            const QChar::Script written = QChar::script(code);
            if (written != QChar::Script_Common && written != QChar::Script_Inherited) {
                anchor = text.mid(scanned, pair ? 2 : 1);
                script = written;
            }
            scanned += pair ? 1 : 0;
        }
        // Regional indicators are left to Qt: the font joins two of them into a flag even where the
        // text's clusters part them, which a cluster laid out alone cannot show.
        bool regional = false;
        for (qsizetype at = from; at + 1 < to && !regional; ++at)
            regional =
                text[at].unicode() == 0xD83C && text[at + 1].unicode() >= 0xDDE6 && text[at + 1].unicode() <= 0xDDFF;
        candidates.push_back({static_cast<int>(from), static_cast<int>(to - from),
            regional ? nullptr : kept(fontKey, font, text.mid(from, to - from), anchor, script)});
    }
    // Qt picks the font of what follows an emoji by what stands before it, so a cluster right
    // beside one left to Qt is left to Qt too, and so on along a run of them in both
    // directions.
    const auto touching = [](const Cluster& first, const Cluster& second) {
        return first.start + first.length == second.start;
    };
    for (size_t i = 1; i < candidates.size(); ++i)
        if (!candidates[i - 1].shape && touching(candidates[i - 1], candidates[i]))
            candidates[i].shape = nullptr;
    for (size_t i = candidates.size(); i-- > 1;)
        if (!candidates[i].shape && touching(candidates[i - 1], candidates[i]))
            candidates[i - 1].shape = nullptr;
    std::vector<Cluster> stood;
    for (Cluster& cluster : candidates)
        if (cluster.shape)
            stood.push_back(std::move(cluster));
    return stood;
}

}  // namespace ostrel
