#pragma once

// What screen readers see of the kit's own widgets: decorations (grain, provider marks,
// unspoken key caps) are hidden, section labels, sheet titles and marked labels are headings,
// marked sheets are modal dialogs, menu items name their keys as the menus draw them, the plain frames that group a page's pieces are groups (a
// hairline a separator), not the frame of a window, announcements are notifications, and a
// widget shown or hidden is told as visible or not, not only as showing.

class QAccessibleInterface;
class QLabel;
class QLineEdit;
class QObject;
class QString;
class QWidget;

namespace ostrel {

// Installs the kit's accessibility factory once, and the notices of widgets shown and hidden and
// the gate of name changes once the application exists; the kit's widgets call it themselves.
void installKitAccessibility();

// A factory of accessible interfaces, as QAccessible::installFactory takes it.
using AccessibleFactory = QAccessibleInterface* (*)(const QString& className, QObject* object);

// Installs `factory` once however often it is called, so that widgets can call it from their
// constructors for the interfaces of their own classes.
void installAccessibleFactory(AccessibleFactory factory);

// Drops the accessible interface Qt may already hold for `object` (setting a name in a
// constructor makes one), so that the next one asked for comes from the factories.
void renewAccessible(QObject* object);

// Set `widget`'s accessible name or description unless it already has it. Qt tells screen
// readers of every set, even one that changes nothing; controls refreshed on every change of
// the model (a hidden window's header follows each highlight in Quick Copy) would send bursts
// that say nothing, and Orca drops what it should speak once its queue runs long.
void setSpokenName(QWidget& widget, const QString& name);
void setSpokenDescription(QWidget& widget, const QString& description);

// Names the button that clears `field` once it holds text, which Qt leaves nameless; call it
// after the field's clear button is enabled.
void nameClearButton(QLineEdit& field);

// Makes `label` a heading to screen readers, named by its accessible name when it has one
// (a label of rich text) and by its text otherwise. Call it before the label is first shown.
void markAsHeading(QLabel* label);

// Makes `sheet` a modal dialog to screen readers, named by its accessible name. Call it before
// the sheet is first shown.
void markAsDialog(QWidget* sheet);

}  // namespace ostrel
