#pragma once

// The controls of a window a screen reader can land on without hearing a name, for the
// accessibility tests of windows and pages.

#include <QAccessible>
#include <QObject>
#include <QStringList>
#include <QWidget>

namespace ostrel::test {

// Every node under `root` in the screen readers' tree that is on screen and takes the keyboard
// but names nothing, as its class and the object's name.
inline QStringList namelessFocusable(QWidget* root)
{
    QStringList found;
    const auto walk = [&found](const auto& self, QAccessibleInterface* node, int depth) -> void {
        if (node == nullptr || depth > 40 || node->state().invisible)
            return;
        if (node->state().focusable && node->text(QAccessible::Name).trimmed().isEmpty()) {
            QObject* object = node->object();
            found << (object != nullptr ? QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') +
                                              object->objectName()
                                        : QStringLiteral("a child of role %1").arg(int(node->role())));
        }
        for (int i = 0; i < node->childCount(); ++i)
            self(self, node->child(i), depth + 1);
    };
    walk(walk, QAccessible::queryAccessibleInterface(root), 0);
    return found;
}

}  // namespace ostrel::test
