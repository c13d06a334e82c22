/*
 * Turns a stretch of styled text into the format ranges a Qt text layout takes. The starts and
 * ends of the runs of five attributes become sorted cuts; between two neighbouring cuts nothing
 * changes, so a lookup at the piece's start settles its whole format. The role gives the base,
 * which the other attributes then alter.
 */
#include "app/reading/ReadingStyle.h"

#include "app/style/Palette.h"

#include <set>

namespace ostrel {

namespace {

// The raw text's flagged spans: the system orange at a quarter.
QColor highlightBackground()
{
    return QColor::fromRgbF(1.0F, 0.584F, 0.0F, 0.25F);
}

template <class Value>
void boundaries(std::set<int64_t>& into, const Runs<Value>& runs, UnitRange range)
{
    for (const Run<Value>& run : runs.within(range.location, range.length)) {
        into.insert(run.location);
        into.insert(run.end());
    }
}

}  // namespace

QList<QTextLayout::FormatRange> ReadingStyle::formats(const StyledText& styled, UnitRange range, ColorScheme scheme)
{
    std::set<int64_t> cuts{range.location, range.end()};
    boundaries(cuts, styled.roles, range);
    boundaries(cuts, styled.chips, range);
    boundaries(cuts, styled.wideKern, range);
    boundaries(cuts, styled.highlights, range);
    boundaries(cuts, styled.struck, range);
    QList<QTextLayout::FormatRange> formats;
    for (auto it = cuts.begin(); std::next(it) != cuts.end(); ++it) {
        const int64_t from = *it;
        const int64_t to = *std::next(it);
        // Drops what lies outside the range when a run reaches over its edge. For a range from 10
        // to 30 and a run from 5 to 15, the piece from 5 to 10 is skipped, and the rest come out
        // as start 0, length 5 and start 5, length 15.
        if (to <= from || from < range.location || to > range.end())
            continue;
        const Run<TextRole>* role = styled.roles.at(from);
        const RoleStyle& roleStyle = style(role ? role->value : TextRole::body);
        QTextCharFormat format;
        QFont font = roleStyle.font;
        if (styled.wideKern.at(from) != nullptr)
            font.setLetterSpacing(QFont::AbsoluteSpacing, chipKern);
        format.setFont(font);
        QColor color = roleStyle.color.resolved(scheme);
        if (const Run<ChipStyle>* chip = styled.chips.at(from)) {
            if (chip->value == ChipStyle::flagged)
                color = DynamicColor(PaletteColor::white).resolved(scheme);
            else if (chip->value == ChipStyle::redacted)
                color = DynamicColor(PaletteColor::textSecondary).resolved(scheme);
        }
        // Comes after the chips so that struck text takes the secondary colour even inside a
        // flagged chip.
        if (styled.struck.at(from) != nullptr) {
            color = DynamicColor(PaletteColor::textSecondary).resolved(scheme);
            format.setFontStrikeOut(true);
        }
        if (styled.highlights.at(from) != nullptr)
            format.setBackground(highlightBackground());
        format.setForeground(color);
        formats.append({static_cast<int>(from - range.location), static_cast<int>(to - from), format});
    }
    return formats;
}

}  // namespace ostrel
