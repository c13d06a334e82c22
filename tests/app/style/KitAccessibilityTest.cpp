/*
 * Checks the roles that assistive tools are told for the kit's widgets. One window is built with a
 * panel, a hairline, a sheet, a label and a stack of pages, and each is then asked for its role
 * and modal state through Qt's accessibility interface.
 */
#include "app/style/KitAccessibility.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ostrel;

TEST(KitAccessibility, FramesInsideAWindowAreGroupsOrSeparatorsAndMarkedSheetsModalDialogs)
{
    // Comes before the first query, since Qt keeps the interface it has made for a widget and
    // would go on using the old one.
    installKitAccessibility();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* group = new QFrame(&window);
    group->setFrameShape(QFrame::StyledPanel);
    auto* hairline = new QFrame(&window);
    hairline->setFrameShape(QFrame::HLine);
    auto* sheet = new QWidget(&window);
    sheet->setAccessibleName(QStringLiteral("Export All"));
    // A plain QWidget has nothing in its class to show that it is a dialog, so the sheet has to be
    // marked.
    markAsDialog(sheet);
    auto* label = new QLabel(QStringLiteral("Choose a format"), group);
    // Pages stacked one over the other (a tab widget's, the Help window's) are a plain group:
    // Orca says "layered pane" whenever the keyboard enters one.
    auto* pages = new QStackedWidget(&window);
    pages->addWidget(new QLabel(QStringLiteral("General")));
    for (QWidget* each : {static_cast<QWidget*>(group), static_cast<QWidget*>(hairline), sheet, static_cast<QWidget*>(pages)})
        column->addWidget(each);

    struct Case {
        const char* what;
        QWidget* widget;
        QAccessible::Role role;
        bool modal;
    };
    // QLabel and QStackedWidget both derive from QFrame. The label must still be read as text, so
    // the role can't be chosen from being a frame alone.
    const Case cases[] = {
        {"a panel of the page", group, QAccessible::Grouping, false},
        {"a one-pixel hairline", hairline, QAccessible::Separator, false},
        {"a sheet over the window", sheet, QAccessible::Dialog, true},
        {"a label, itself a frame", label, QAccessible::StaticText, false},
        {"a stack of pages", pages, QAccessible::Grouping, false},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(spoken, nullptr) << c.what;
        EXPECT_EQ(spoken->role(), c.role) << c.what;
        EXPECT_EQ(bool(spoken->state().modal), c.modal) << c.what;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet)->text(QAccessible::Name).toStdString(), "Export All");

    // A frame that is a window of its own keeps a window's role.
    QFrame alone;
    EXPECT_NE(QAccessible::queryAccessibleInterface(&alone)->role(), QAccessible::Grouping);
}
