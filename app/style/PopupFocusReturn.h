#pragma once

// Tells screen readers that the keyboard is back on a control when a popup menu it opened
// closes. Qt gives that control its focus back without a notice of its own (it never lost it
// to Qt), so a reader goes on standing on the menu's last item, gone: it says nothing of the
// control, and nothing of the same item when the menu opens again.

#include <QObject>

#include <functional>

class QAccessibleEvent;

namespace ostrel {

class PopupFocusReturn final : public QObject {
public:
    // `tell` is given the notice for the control the keyboard came back to.
    using Tell = std::function<void(QAccessibleEvent& event)>;
    explicit PopupFocusReturn(Tell tell, QObject* parent = nullptr);

    // Watches the whole application once, telling Qt's accessibility.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tell tell_;
};

}  // namespace ostrel
