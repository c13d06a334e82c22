#pragma once

// The sidebar as screen readers meet it: its own widgets, and the sparse-history card too,
// just before the list. The card lives inside the list, whose children are its conversation
// rows only; here it is the sidebar's child, and it names the sidebar as its parent.

#include <QAccessibleWidget>

namespace ostrel {

class Sidebar;

class SidebarAccessible final : public QAccessibleWidget {
public:
    explicit SidebarAccessible(Sidebar* sidebar);

    // Makes every sidebar and its card answer with these interfaces; once per process.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QWidget* card() const;
    // Where the card goes among the sidebar's own children: the list's place.
    int cardPlace() const;
};

}  // namespace ostrel
