#pragma once

// How each role of the shown transcript looks: font, colour, paragraph metrics and spacing.

#include "app/reading/TranscriptMode.h"
#include "app/readingcore/StyledText.h"
#include "app/style/DynamicColor.h"

#include "app/style/ColorScheme.h"

#include <QFont>
#include <QTextLayout>

#include <algorithm>

namespace ostrel {

struct RoleStyle {
    QFont font;
    DynamicColor color;
    // Paragraph metrics in pixels: the first line's indent, the other lines' indent, the
    // room above and below, and the line height as a multiple of the font's.
    double firstIndent = 0;
    double headIndent = 0;
    double before = 0;
    double after = 0;
    double lineHeight = 1.0;
};

namespace ReadingStyle {

inline constexpr double tabStop = 60;
inline constexpr double chipKern = 5.0;
inline constexpr int readingColumn = 680;
inline constexpr int rawColumn = 760;
// The measure of the lines on a page `width` points wide: the column above on the usual card
// of 780 points, growing with a wider card by half of what more it has, by 80 at most (about
// ninety characters of the reading face, the most that still reads comfortably).
inline int measureFor(int column, int width)
{
    return column + std::clamp((width - 780) / 2, 0, 80);
}

const RoleStyle& style(TextRole role);
// The serif face of the reading page's bodies and title.
QFont serif(int pixelSize, QFont::Weight weight);
// The raw text's face: the desktop's monospace at 12 pixels.
QFont monospace(QFont::Weight weight);

// The character formats of a stretch of styled text, one for each run where no attribute
// changes, with their positions counted from the stretch's start.
QList<QTextLayout::FormatRange> formats(const StyledText& styled, UnitRange range, ColorScheme scheme);

// The chip backgrounds and their padding.
DynamicColor chipFill(ChipStyle chip);
double chipPadding(ChipStyle chip);

}  // namespace ReadingStyle

}  // namespace ostrel
