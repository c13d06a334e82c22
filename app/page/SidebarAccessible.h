#pragma once

// The sidebar as screen readers meet it: its own widgets, and the sparse-history card too,
// which lives inside the list where the list's interface (rows only) would hide it.

#include <QAccessibleWidget>

namespace ostrel {

class Sidebar;

class SidebarAccessible final : public QAccessibleWidget {
public:
    explicit SidebarAccessible(Sidebar* sidebar);

    // Makes every sidebar answer with this interface; once per process.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QWidget* card() const;
};

}  // namespace ostrel
