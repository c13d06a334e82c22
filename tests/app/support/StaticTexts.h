#pragma once

// The static texts a screen reader reads out of a dialog as the keyboard enters it, for the
// accessibility tests of sheets and dialogs.

#include <QAccessible>

#include <functional>
#include <string>
#include <vector>

namespace ostrel::test {

// The names of the static texts on screen under `node`, in the tree's order, of those `reads`
// holds for.
inline std::vector<std::string> staticTexts(QAccessibleInterface* node,
                                            const std::function<bool(QAccessibleInterface*)>& reads)
{
    std::vector<std::string> found;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr || child->state().invisible)
            continue;
        if (child->role() == QAccessible::StaticText && reads(child))
            found.push_back(child->text(QAccessible::Name).toStdString());
        for (const std::string& text : staticTexts(child, reads))
            found.push_back(text);
    }
    return found;
}

}  // namespace ostrel::test
