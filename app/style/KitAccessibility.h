#pragma once

// What screen readers see of the kit's own widgets: decorations (grain, provider marks,
// unspoken key caps) are hidden, section labels, sheet titles and marked labels are headings,
// announcements are notifications.

class QLabel;
class QObject;

namespace ostrel {

// Installs the kit's accessibility factory once; the kit's widgets call it themselves.
void installKitAccessibility();

// Drops the accessible interface Qt may already hold for `object` (setting a name in a
// constructor makes one), so that the next one asked for comes from the factories.
void renewAccessible(QObject* object);

// Makes `label` a heading to screen readers, named by its accessible name when it has one
// (a label of rich text) and by its text otherwise. Call it before the label is first shown.
void markAsHeading(QLabel* label);

}  // namespace ostrel
