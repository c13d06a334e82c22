/*
 * Turns a font role into a QFont by using the role's enum value as an index into a constant table
 * of specs. Brand rows are handed to BrandFont; the others take the application's font and
 * override its size and weight.
 */
#include "app/style/FontTable.h"

#include "app/style/BrandFont.h"

#include <QGuiApplication>

#include <array>

namespace ostrel {

namespace {

const std::array<FontSpec, 33>& fontTable()
{
    // Rows must stand in the order of FontRole, since the lookup goes by position and never
    // compares the name: FontRole::body is 2 and takes the third row, 13 px Normal. A new role
    // needs its row at the same place and a larger array size. A size above the number of rows
    // still compiles and leaves zeroed specs at the end.
    static const std::array<FontSpec, 33> specs = {{
        {"caption", 10, QFont::Normal, false},
        {"captionMedium", 10, QFont::Medium, false},
        {"body", 13, QFont::Normal, false},
        {"headline", 13, QFont::DemiBold, false},
        {"segmentLabel", 12, QFont::Medium, false},
        {"keyCap", 11, QFont::Medium, false},
        {"heroButton", 13, QFont::DemiBold, false},
        {"heroButtonCompact", 12, QFont::DemiBold, false},
        {"secondaryButton", 13, QFont::Medium, false},
        {"secondaryButtonCompact", 12, QFont::Medium, false},
        {"brandTitle", 23, QFont::Bold, true},
        {"rowTitle", 13, QFont::Medium, false},
        {"detail", 12, QFont::Normal, false},
        {"sheetTitle", 20, QFont::DemiBold, false},
        // The relationship timeline's readout, axis labels and limit caption.
        {"callout", 12, QFont::Normal, false},
        {"caption2", 10, QFont::Normal, false},
        {"caption2Semibold", 10, QFont::DemiBold, false},
        // The main page: conversation rows, the header's lines and the sidebar's cards.
        {"conversationName", 13, QFont::DemiBold, false},
        {"rowDate", 11, QFont::Normal, false},
        {"rowDetail", 12, QFont::Normal, false},
        {"pageLine", 13, QFont::Medium, false},
        {"pageLineSmall", 12, QFont::Medium, false},
        {"pageMenu", 12, QFont::Normal, false},
        {"pageLink", 11, QFont::Normal, false},
        {"calloutSemibold", 12, QFont::DemiBold, false},
        // Help and What's New.
        {"helpTitle", 22, QFont::DemiBold, false},
        {"whatsNewTitle", 26, QFont::DemiBold, false},
        {"whatsNewSubtitle", 14, QFont::Normal, false},
        // The guided tour's cards and the miniature Quick Copy panel they show.
        {"tourTitle", 15, QFont::DemiBold, false},
        {"tourIntro", 12, QFont::Medium, false},
        {"tourCounter", 11, QFont::Medium, false},
        {"tourKeyCap", 16, QFont::Medium, false},
        {"tourMockField", 14, QFont::Normal, false},
    }};
    return specs;
}

}  // namespace

const FontSpec& fontSpec(FontRole role)
{
    // at() throws std::out_of_range for a role past the last row instead of reading beyond the
    // array.
    return fontTable().at(static_cast<size_t>(role));
}

QFont font(FontRole role)
{
    const FontSpec& spec = fontSpec(role);
    // Only the size is passed on here, so the weight in a brand row has no effect on the result.
    if (spec.brand)
        return BrandFont::face(spec.pixelSize);
    QFont result = QGuiApplication::font();
    result.setPixelSize(spec.pixelSize);
    result.setWeight(spec.weight);
    return result;
}

}  // namespace ostrel
