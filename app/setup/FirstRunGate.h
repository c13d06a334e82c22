#pragma once

// What stands between the main window's root and the screen for the model's phase: while
// the setup route has a mode, the setup flow in that mode covers the screen. When the
// window first shows it also notes whether setup began in this launch, records a denied
// probe of chat.db, and marks a new user for the tour.
// When setup ends with the keyboard on it and the uncovered screen will soon hand the
// keyboard to something of its own (the tour's first card), the flow stays under that
// screen with the keyboard until then, so nothing behind is focused and read on the way.

#include "app/setup/SetupRoute.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class AppModel;
class SetupFlow;
struct SetupServices;

class FirstRunGate final : public QObject {
    Q_OBJECT
public:
    static constexpr std::string_view newCustomerKey = "tour.newCustomer";

    FirstRunGate(AppModel& model, SetupServices& services, QObject* parent = nullptr);
    ~FirstRunGate() override;

    // Puts a phase screen under the gate and gives the gate's frame that shows it. The first
    // screen makes the frame, which the caller lays out and so owns; each later one takes
    // the place of the screen before in that same frame, under a flow that stays put.
    QWidget* wrap(std::unique_ptr<QWidget> screen);

    bool setupThisLaunch() const { return setupThisLaunch_; }
    std::optional<SetupMode> mode() const;
    SetupFlow* flow() const { return flow_; }
    // The first showing of the window: runs once per gate.
    void appeared();
    // Whether the screen setup uncovers will take the keyboard itself in a moment.
    void setKeyboardAwaited(std::function<bool()> awaited) { keyboardAwaited_ = std::move(awaited); }
    // The answer of the function above may have changed: a flow kept for the keyboard goes
    // once nothing will take it.
    void keyboardAwaitedChanged();
    // A flow that ended but keeps the keyboard under the uncovered screen, or null.
    SetupFlow* heldFlow() const;

signals:
    void modeChanged();

private:
    class Frame;

    void follow();
    bool holdsKeyboard(const SetupFlow* leaving) const;

    AppModel& model_;
    SetupServices& services_;
    bool setupThisLaunch_ = false;
    bool appeared_ = false;
    QPointer<Frame> frame_;
    QPointer<SetupFlow> flow_;
    std::optional<SetupMode> shownMode_;
    std::function<bool()> keyboardAwaited_;
};

}  // namespace ostrel
