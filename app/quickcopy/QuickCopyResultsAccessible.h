#pragma once

// What screen readers see of the Quick Copy panel's list: one list item per row, named by the
// conversation row's label, the highlighted one selected and, while the panel has the
// keyboard, focused; each with a "Copy" action that does what a double click does. The rows
// are painted, so each is an interface of its own.

#include <QAccessibleWidget>

namespace ostrel {

class QuickCopyResults;

class QuickCopyResultsAccessible final : public QAccessibleWidget {
public:
    static constexpr const char* copyAction = "Copy";

    explicit QuickCopyResultsAccessible(QuickCopyResults* list);

    // Makes the screen readers' interface of every Quick Copy list.
    static void install();
    // The interface of the list's row `index` (not yet registered).
    static QAccessibleInterface* makeRow(QuickCopyResults* list, int index);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    QuickCopyResults* list() const;
};

}  // namespace ostrel
