#pragma once

// Keeps, per font, how each emoji cluster drawn from a colour bitmap font is shaped, so that a
// layout can stand an ordinary glyph of the same advance in for it and the view draws the
// kept glyphs on top: Qt's FreeType engine keeps nothing of a colour bitmap glyph and would
// decode its image again for every layout that holds it. Font engines are per thread, and so
// is a cache: each thread that lays out keeps its own.

#include "app/style/ColourEmoji.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <list>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ostrel {

class ColourGlyphCache {
public:
    // A cluster as a layout holds it in place of its colour glyphs.
    struct Shape {
        QString standIn;          // as long as the cluster, drawn in nothing
        QFont standInFont;        // the cluster's font with the spacing that gives its advance
        QList<QGlyphRun> glyphs;  // the cluster's own glyphs, from the pen at the baseline
        bool breaksAlike = true;  // lines break around the stand-in as around the cluster in any text
    };

    // Shapes kept at most, across fonts; the least recently asked for goes first.
    static constexpr size_t capacity = 4096;

    // How `cluster` (one grapheme) is stood in for in `font` after `anchor`, the character whose
    // script it takes (none for the common script), among text in `around` (the cluster's own
    // font when not given); nothing when its glyphs do not come from a colour bitmap font, or no
    // stand-in takes its exact place. The stand-in is set in the font of the text around it.
    // Kept per fonts, script and cluster.
    std::shared_ptr<const Shape> shape(const QFont& font, const QString& cluster, const QString& anchor = {},
                                       const QFont* around = nullptr);
    size_t size() const { return entries_.size(); }

    // A layout's text with the colour clusters of `text` stood in for: the text to lay out,
    // the formats with those of the stand-ins laid over `formats`, and each stand-in's range.
    struct StoodIn {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        struct Cluster {
            int start;
            std::shared_ptr<const Shape> shape;
            QColor pen;  // the text's colour there, for glyphs of the cluster that are not in colour
        };
        std::vector<Cluster> clusters;
    };
    // Nothing when no cluster of the text is stood in for.
    std::optional<StoodIn> standIn(const QString& text, const QList<QTextLayout::FormatRange>& formats);
    // Glyphs to draw at a layout's origin, with the pen to draw them in.
    struct Drawn {
        QGlyphRun glyphs;
        QColor pen;
        bool bitmaps = false;  // from a colour bitmap font
    };
    // The glyphs of the stood-in clusters of `stood` where they stand in `layout`, laid out from
    // its text: one run for each font and pen.
    std::vector<Drawn> place(const StoodIn& stood, const QTextLayout& layout);
    // `drawn` to draw at `origin` through `device` (a painter's device transform, `back` its
    // inverse). Qt renders and keeps a glyph again for each quarter of a device pixel it starts
    // at; a scaled bitmap glyph mostly looks the same wherever it starts within the pixel, and
    // where it is seen to (per font and scale), the glyphs are moved to the pixel's left edge,
    // so that each is rendered once.
    QGlyphRun onPixels(const Drawn& drawn, QPointF origin, const QTransform& device, const QTransform& back);

private:
    struct Entry {
        std::shared_ptr<const Shape> shape;  // none for a cluster left to Qt
        std::list<QString>::iterator age;
    };
    std::shared_ptr<const Shape> make(const QFont& font, const QFont& around, const QString& anchor,
                                      const QString& cluster);
    bool isColourFont(const QRawFont& font);
    bool drawsAlikeWithinAPixel(const QGlyphRun& glyphs, double scale);

    std::unordered_map<QString, Entry> entries_;
    std::list<QString> ages_;  // most recently used first
    ColourEmoji::ColourFonts colourFonts_;
    std::vector<std::tuple<QRawFont, double, bool>> alikeWithinAPixel_;
};

}  // namespace ostrel
