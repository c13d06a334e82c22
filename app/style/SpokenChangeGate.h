#pragma once

// Stands between the application's accessibility notices and screen readers, and lets a
// control's name or description change through only when the control is on screen and the
// text differs from what readers were last told of it. Qt tells readers of every set of a name,
// also one that changes nothing, and of controls that are hidden; a page refreshing its
// controls on each change of the model (a conversation opened from the list) sent dozens of
// such notices at once, and Orca, which drops events once its queue runs long, threw away the
// focus of the row the user had just reached. A change held back while a control was hidden is
// told as it shows again, when readers may hold its old text.

#include <QAccessible>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>

namespace ostrel {

class SpokenChangeGate final : public QObject {
public:
    // `pass` is given every notice that goes through to readers.
    using Pass = std::function<void(QAccessibleEvent& event)>;
    explicit SpokenChangeGate(Pass pass, QObject* parent = nullptr);

    // Passes `event` on, holds it back, or (a control showing again) passes on the changes
    // held back while it was hidden.
    void take(QAccessibleEvent& event);

    // Puts one gate in front of the platform's bridge for the whole application, once.
    static void install();

private:
    // What readers were last told of one text of a control, and whether a change of it was
    // held back while the control was hidden.
    struct Told {
        std::optional<QString> text;
        bool owed = false;
    };
    struct Texts {
        Told name;
        Told description;
        bool seen = false;  // it was on screen once, where readers may have read it
    };

    Texts& textsOf(QObject* object);
    // Passes on the change of `kind` unless readers already have that text.
    void tell(QAccessibleInterface& accessible, QAccessible::Event kind, Told& told);

    Pass pass_;
    std::unordered_map<QObject*, Texts> told_;
};

}  // namespace ostrel
