/*
 * Supplies the fonts, colours, spacing and chip looks that the transcript's text is set in. The
 * role looks form one table, built on the first call of style() and then only read; its fonts come
 * from the two public face functions and a private helper for the desktop's general font. Chip
 * fills and padding are separate lookups by chip style and do not touch the table.
 */
#include "app/reading/ReadingStyle.h"

#include "app/style/Palette.h"

#include <QFontDatabase>

#include <array>

namespace ostrel::ReadingStyle {

namespace {

QFont system(int pixelSize, QFont::Weight weight, double kern = 0, bool italic = false)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setItalic(italic);
    // Zero leaves the font's own letter spacing as it is; other values are pixels added after each
    // letter.
    if (kern != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, kern);
    return font;
}

RoleStyle make(QFont font, PaletteColor color, double firstIndent, double headIndent, double before, double after,
               double lineHeight)
{
    return {std::move(font), DynamicColor(color), firstIndent, headIndent, before, after, lineHeight};
}

// Counts the roles by their last one, so media must stay the last enumerator: a role added after
// it would index past the table.
constexpr size_t roleCount = static_cast<size_t>(TextRole::media) + 1;

std::array<RoleStyle, roleCount> table()
{
    using P = PaletteColor;
    const QFont mono = monospace(QFont::Normal);
    const QFont body = serif(15, QFont::Normal);
    QFont title = serif(26, QFont::Bold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    const QFont day = system(11, QFont::DemiBold, 0.8);
    const QFont speaker = system(12, QFont::DemiBold);
    const QFont small = system(12, QFont::Normal);
    // Rows are found by position alone and must stand in the order of TextRole's values; two
    // swapped rows would still compile, and each role would take the other's look.
    const std::array<RoleStyle, roleCount> styles = {{
        make(mono, P::syntaxBody, 0, 0, 0, 0, 1.0),
        make(mono, P::syntaxComment, 0, 0, 0, 0, 1.0),
        make(monospace(QFont::DemiBold), P::syntaxDayHeader, 0, 0, 0, 0, 1.0),
        make(mono, P::syntaxTime, 0, 0, 0, 0, 1.0),
        make(mono, P::speakerMe, 0, 0, 0, 0, 1.0),
        make(mono, P::speakerThem, 0, 0, 0, 0, 1.0),
        make(title, P::textPrimary, 0, 0, 0, 6, 1.0),
        make(system(12, QFont::Normal), P::textSecondary, 0, 0, 0, 8, 1.0),
        make(day, P::textSecondary, 0, 0, 26, 4, 1.0),
        make(speaker, P::speakerMe, tabStop, tabStop, 12, 1, 1.0),
        make(speaker, P::speakerThem, tabStop, tabStop, 12, 1, 1.0),
        make(system(11, QFont::Normal), P::textSecondary, 0, tabStop, 0, 3, 1.18),
        make(body, P::textPrimary, 0, tabStop, 0, 3, 1.18),
        make(system(12, QFont::Normal, 0, true), P::textSecondary, 0, tabStop, 0, 3, 1.18),
        make(day, P::accentColor, 0, 0, 30, 6, 1.0),
        make(body, P::textSecondary, 0, 0, 0, 4, 1.18),
        make(small, P::textSecondary, 0, tabStop, 0, 3, 1.18),
        make(small, P::textSecondary, 0, tabStop, 0, 3, 1.18),
    }};
    return styles;
}

}  // namespace

QFont serif(int pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("serif"));
    // The hint steers Qt's font matching to a serif face where no family of that name is
    // installed.
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont monospace(QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    font.setWeight(weight);
    return font;
}

const RoleStyle& style(TextRole role)
{
    // Made on the first call rather than at program start, because the font database needs the Qt
    // application to exist. The references handed out stay valid until the program exits.
    static const std::array<RoleStyle, roleCount> styles = table();
    return styles[static_cast<size_t>(role)];
}

DynamicColor chipFill(ChipStyle chip)
{
    switch (chip) {
    case ChipStyle::flagged: return DynamicColor(PaletteColor::meterOver);
    case ChipStyle::redacted: return DynamicColor(PaletteColor::textSecondary).opacity(0.2);
    case ChipStyle::media: return DynamicColor(PaletteColor::textSecondary).opacity(0.13);
    }
    return DynamicColor(PaletteColor::textSecondary);
}

double chipPadding(ChipStyle chip)
{
    return chip == ChipStyle::media ? 3 : 4;
}

}  // namespace ostrel::ReadingStyle
