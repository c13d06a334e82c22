#pragma once

// Tells screen readers each time a widget starts or stops being visible. Qt's bridge to AT-SPI
// reports a widget shown or hidden (itself or with its parent) as "showing" only, while it
// answers "visible" and "showing" alike when asked; a screen reader that keeps the states it
// has read (libatspi does, for Orca) would go on holding a hidden control as visible, and a
// control come back as not visible, for as long as it runs.

#include <QObject>

#include <functional>

class QAccessibleInterface;

namespace ostrel {

class VisibilityNotices final : public QObject {
public:
    // `notice` is told of each widget shown or hidden while `listening()` holds: a screen
    // reader may be reading.
    using Notice = std::function<void(QAccessibleInterface& accessible, bool visible)>;
    VisibilityNotices(Notice notice, std::function<bool()> listening, QObject* parent = nullptr);

    // Watches every widget of the application once, telling the accessibility bus while a
    // client listens.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Notice notice_;
    std::function<bool()> listening_;
};

// Sends AT-SPI's "visible" state change of `accessible` on the connection Qt's bridge speaks
// on, so that it comes from the same application as the bridge's own notices. Nothing is sent
// while that connection is not open.
void sendVisibleState(QAccessibleInterface& accessible, bool visible);

// Whether the platform's accessibility is on and some client of the accessibility bus listens
// to state changes, as Orca does: while none does, none is sent.
bool visibleStateHeard();

}  // namespace ostrel
