#pragma once

// How the prompt field's layout stands in for colour emoji, so that a keystroke does not shape
// them again.

#include "app/style/ColourEmoji.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QTextCharFormat>

#include <memory>
#include <unordered_map>
#include <vector>

namespace ostrel {

// Qt's FreeType engine keeps nothing of a glyph from a colour bitmap font and decodes its image
// again each time a layout shapes it, so a paragraph full of emoji costs a decode per emoji on
// every keystroke. The field's layout keeps the real text and gives each emoji cluster a format
// of its own instead: the field's font without fallback, so that the cluster is shaped from
// that font's missing-character glyphs, spaced to the emoji's exact advance and drawn in nothing.
// The cluster's own glyphs, shaped once here, are drawn over it. A cluster is stood in for only
// where that was seen to lay out exactly as the emoji do (advance, ascent, descent and leading,
// after a character of the script it is written in, which decides the font Qt falls back to).
// Font engines belong to a thread: a thread keeps its own.
class PromptFieldEmoji {
public:
    // A cluster as the layout holds it: its stand-in's format and the glyphs to draw instead.
    struct Shape {
        QTextCharFormat standIn;
        QList<QGlyphRun> glyphs;  // from the pen at the baseline
    };
    struct Cluster {
        int start;
        int length;
        std::shared_ptr<const Shape> shape;
    };

    // The property that marks a stand-in's format among a layout's formats.
    static constexpr int standInProperty = QTextFormat::UserProperty + 0x0E01;
    // Shapes kept at most; all are dropped past it.
    static constexpr size_t capacity = 4096;

    // The clusters of `text`, laid out in `font`, that are stood in for.
    std::vector<Cluster> clusters(const QString& text, const QFont& font);
    // The shape of one cluster after `anchor`, the character that gives it its script; nothing
    // when the cluster is not drawn from a colour bitmap font or no stand-in takes its place.
    std::shared_ptr<const Shape> shape(const QFont& font, const QString& cluster, const QString& anchor);
    // Drops every shape, to be made and checked again: after the fonts changed, Qt may resolve
    // a stand-in's font otherwise than when it was checked.
    void forget() { shapes_.clear(); }

private:
    std::shared_ptr<const Shape> kept(
        const QString& fontKey, const QFont& font, const QString& cluster, const QString& anchor, QChar::Script script);
    std::shared_ptr<const Shape> make(const QFont& font, const QString& cluster, const QString& anchor);
    bool isColourFont(const QRawFont& font);

    std::unordered_map<QString, std::shared_ptr<const Shape>> shapes_;
    ColourEmoji::ColourFonts colourFonts_;
};

}  // namespace ostrel
