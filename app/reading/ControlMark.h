#pragma once

// Where the keyboard stood among a page's controls, in terms that outlive the page being made
// again: the control's class, its spoken name and the names of the named groups around it
// ("Last month" in "How much"), so that the same control of the new page can take it back.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace ostrel {

struct ControlMark {
    QByteArray className;
    QString name;
    QStringList holders;  // the named groups around it, innermost first, inside the page

    // The mark of `control` inside `page`; none for a control without a spoken name.
    static std::optional<ControlMark> of(const QWidget* control, const QWidget* page);
    // The control of `page` with the same mark that is shown and takes the keyboard; none.
    QWidget* find(const QWidget* page) const;

    bool operator==(const ControlMark&) const = default;
};

}  // namespace ostrel
