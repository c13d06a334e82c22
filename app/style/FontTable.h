#pragma once

// The one font table of the application: every text style a view sets, in pixels.

#include <QFont>

namespace ostrel {

enum class FontRole {
    caption,           // small print under or above controls
    captionMedium,     // section labels
    body,
    headline,          // panel titles
    segmentLabel,      // segmented control labels
    keyCap,            // key caps
    heroButton,        // the main action's label
    heroButtonCompact,
    secondaryButton,
    secondaryButtonCompact,
    brandTitle,        // the brand face, asked for by name
    // Settings rows and sheets.
    rowTitle,          // a settings row's title
    detail,            // detail lines, footers and notes under controls
    sheetTitle,        // the title of a sheet's heading
    // The relationship timeline's readout, axis labels and limit caption.
    callout,           // the timeline's readout and card messages
    caption2,
    caption2Semibold,
    // The main page: conversation rows, the header's lines and the sidebar's cards.
    conversationName,  // a conversation's name in its row
    rowDate,           // its last date
    rowDetail,         // its count or excerpt
    pageLine,          // the fit sentence and the sensitive-data line
    pageLineSmall,     // the folded header's line
    pageMenu,          // the plan menu's label
    pageLink,          // "Learn more"
    calloutSemibold,   // card titles
    // Help and What's New.
    helpTitle,         // an article's heading in the Help window
    whatsNewTitle,     // the What's New sheet's title
    whatsNewSubtitle,  // the line under it
    // The guided tour's cards and the miniature Quick Copy panel they show.
    tourTitle,         // a tour card's heading
    tourIntro,         // the line over the first card's heading
    tourCounter,       // the step counter
    tourKeyCap,        // a tour key cap's label
    tourMockField,     // the miniature panel's search field
};

struct FontSpec {
    const char* name;
    int pixelSize;
    QFont::Weight weight;
    bool brand;  // the brand face instead of the desktop's UI font
};

const FontSpec& fontSpec(FontRole role);

// The role's font: the desktop's UI font at the role's size and weight, or the brand face
// (falling back to the UI font when it is not installed).
QFont font(FontRole role);

}  // namespace ostrel
