#pragma once

// What screen readers see of the kit's own widgets: decorations (grain, provider marks,
// unspoken key caps) are hidden, section labels and sheet titles are headings.

namespace ostrel {

// Installs the kit's accessibility factory once; the kit's widgets call it themselves.
void installKitAccessibility();

}  // namespace ostrel
