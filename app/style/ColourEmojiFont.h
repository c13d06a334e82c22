#pragma once

// The font colour emoji are set in, wherever text is laid out for the screen or for a PDF page.
// Qt takes each character from the first font that has it, and the text fonts have outline
// faces of many emoji and glyphs for the joiners and selectors of emoji sequences: an emoji
// set in them is drawn as a black outline, or falls apart into its pieces. Each character that
// shows as an emoji is set in the colour emoji font alone, which draws a sequence as one
// picture, at the text's size as that font's metrics give it. Header only, as ColourEmoji.h.

#include "app/style/ColourEmoji.h"

#include "ostrelkit/base/Text.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QTextFormat>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

namespace ostrel::ColourEmoji {

// The colour emoji font, which the package depends on.
inline const QString& family()
{
    static const QString name = QStringLiteral("Noto Color Emoji");
    return name;
}

inline bool installed()
{
    static const bool present = QFontDatabase::families().contains(family());
    return present;
}

// The height of the colour emoji font's line in ems, its ascent and descent as its own tables
// give them. Qt scales a colour bitmap font by its bitmaps' height rather than its em, and so
// draws its pictures smaller than the font's metrics make them.
inline double emHeight()
{
    static const double height = [] {
        QFont probe(family());
        probe.setPixelSize(128);
        probe.setStyleStrategy(QFont::NoFontMerging);
        const QRawFont raw = QRawFont::fromFont(probe);
        const QByteArray head = raw.fontTable("head");
        const QByteArray hhea = raw.fontTable("hhea");
        if (head.size() < 54 || hhea.size() < 36)
            return 1.0;
        const auto unitsPerEm = qFromBigEndian<quint16>(head.constData() + 18);
        const auto ascender = qFromBigEndian<qint16>(hhea.constData() + 4);
        const auto descender = qFromBigEndian<qint16>(hhea.constData() + 6);
        return unitsPerEm > 0 && ascender > descender ? double(ascender - descender) / unitsPerEm : 1.0;
    }();
    return height;
}

inline QFont fontAt(int pixelSize)
{
    QFont font(family());
    font.setPixelSize(std::max(1, pixelSize));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// The pixel size of the colour emoji font beside text set in `text`: the largest at which its
// pictures are no taller than its metrics make them at the text's size, and stay within the
// text's ascent and descent, so that a line holding an emoji is exactly as tall as one without.
inline int pixelSizeBeside(const QFont& text)
{
    static std::mutex mutex;
    static QHash<QString, int> sizes;
    const QString key = text.key();
    {
        const std::lock_guard lock(mutex);
        if (const auto found = sizes.constFind(key); found != sizes.constEnd())
            return *found;
    }
    const QFontMetricsF around(text);
    const double textSize = text.pixelSize() > 0 ? text.pixelSize() : around.height();
    const double tallest = textSize * emHeight();
    int size = static_cast<int>(std::floor(tallest + 0.01));
    for (; size > 1; --size) {
        const QFontMetricsF emoji(fontAt(size));
        if (emoji.height() <= tallest + 0.01 && emoji.ascent() <= around.ascent() &&
            emoji.descent() <= around.descent() && emoji.leading() <= std::max(0.0, around.leading()))
            break;
    }
    const std::lock_guard lock(mutex);
    sizes.insert(key, size);
    return size;
}

// The colour emoji font beside text set in `text`.
inline QFont fontBeside(const QFont& text) { return fontAt(pixelSizeBeside(text)); }

// Whether `emoji` has every character of `cluster` that draws: the joiners, selectors and tags
// of a sequence are shaped into its picture or away. The colour emoji font has the same
// characters at every size: each cluster is looked up once for the thread, for a long history
// holds the same few hundred emoji many thousands of times.
inline bool drawsWhole(const QFont& emoji, QStringView cluster)
{
    thread_local QHash<QString, bool> known;
    const QString key = emoji.family() + QChar(0x1F) + cluster.toString();
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    const QFontMetricsF metrics(emoji);
    bool whole = true;
    for (const char32_t code : cluster.toUcs4()) {
        const bool joins = code == 0x200D || (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0xE0020 && code <= 0xE007F);
        if (!joins && !metrics.inFontUcs4(code)) {
            whole = false;
            break;
        }
    }
    known.insert(key, whole);
    return whole;
}

// The format property of an emoji set in the colour emoji font that keeps the font of the text
// around it, which an ordinary character standing in for the emoji takes.
inline constexpr int textFontProperty = QTextFormat::UserProperty + 0x0E02;

// `formats` (in order, not overlapping, as a layout of `text` takes them; nothing for a layout
// all in `base`) with each character of `text` that shows as an emoji set in the colour emoji
// font beside the text's font there. An emoji that the emoji font cannot draw whole, or that
// the formats cut in two, is left as it was.
inline QList<QTextLayout::FormatRange> withColourEmoji(const QString& text,
                                                       const QList<QTextLayout::FormatRange>& formats,
                                                       const QFont& base)
{
    if (!installed() || !mayHoldEmoji(text))
        return formats;
    const auto emoji = emojiCharacters(U16View(reinterpret_cast<const char16_t*>(text.utf16()),
                                               static_cast<size_t>(text.size())));
    if (emoji.empty())
        return formats;
    QList<QTextLayout::FormatRange> ranges = formats;
    if (ranges.isEmpty()) {
        QTextCharFormat all;
        all.setFont(base);
        ranges.append({0, static_cast<int>(text.size()), all});
    }
    QList<QTextLayout::FormatRange> out;
    // Most emoji of a text stand in text of one font: its emoji font is looked up once.
    std::optional<std::pair<QFont, QFont>> lastFonts;
    auto next = emoji.begin();
    for (const QTextLayout::FormatRange& range : ranges) {
        const int end = range.start + range.length;
        int at = range.start;
        for (; next != emoji.end() && static_cast<int>(next->first) < end; ++next) {
            const auto from = static_cast<int>(next->first);
            const auto to = static_cast<int>(next->second);
            if (from < range.start || to > end)
                continue;
            const QFont textFont = range.format.font();
            if (!lastFonts || !(lastFonts->first == textFont))
                lastFonts.emplace(textFont, fontBeside(textFont));
            const QFont& emojiFont = lastFonts->second;
            if (!drawsWhole(emojiFont, QStringView(text).mid(from, to - from)))
                continue;
            if (from > at)
                out.append({at, from - at, range.format});
            QTextLayout::FormatRange set{from, to - from, range.format};
            set.format.setFont(emojiFont);
            set.format.setProperty(textFontProperty, textFont);
            out.append(set);
            at = to;
        }
        if (end > at)
            out.append({at, end - at, range.format});
    }
    return out;
}

}  // namespace ostrel::ColourEmoji
