#include "app/setup/FirstRunGate.h"

#include "app/model/AppModel.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/SetupFlow.h"
#include "app/setup/SetupServices.h"
#include "app/style/EntranceEffect.h"
#include "app/style/Motion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStackedLayout>

namespace ostrel {

// The phase screen of the moment, with the setup flow laid over it while setup shows. One
// frame serves every phase screen of its window.
class FirstRunGate::Frame : public QWidget {
public:
    Frame(FirstRunGate& gate, std::unique_ptr<QWidget> screen) : gate_(&gate), stack_(new QStackedLayout(this))
    {
        stack_->setContentsMargins(0, 0, 0, 0);
        screen_ = screen.release();
        stack_->addWidget(screen_);
    }

    ~Frame() override
    {
        // A held flow goes with the frame, unwatched: its children's focus must not call back.
        disconnect(watch_);
        qApp->removeEventFilter(this);
    }

    // The next phase screen takes the place of the one before, which goes. The flow stays
    // where it is: a screen reader learns a control's parents once, and Qt would not tell it
    // that the flow had moved to another frame, leaving it asking a frame that is gone.
    void setScreen(std::unique_ptr<QWidget> screen)
    {
        QWidget* before = screen_;
        const bool showing = stack_->currentWidget() == before;
        stack_->removeWidget(before);
        delete before;
        screen_ = screen.release();
        if (showing) {
            // Like a screen newly laid out, it shows once the event loop has run: whatever
            // the model does on entering its phase (opening the last place, once ready) is
            // done before the screen starts up.
            screen_->setParent(this);
            QMetaObject::invokeMethod(this, [this, coming = QPointer<QWidget>(screen_)] {
                if (coming && coming == screen_)
                    placeScreen();
            }, Qt::QueuedConnection);
            return;
        }
        placeScreen();
    }

    void present(SetupFlow* flow)
    {
        // A flow that ended keeps the keyboard until it is taken; only a new flow ends that.
        if (held_ && !flow)
            return;
        release();
        // Between setup and the content the two cross-fade; a new mode keeps the flow as it is.
        // A screen still to be placed comes in without one.
        QWidget* before = stack_->currentWidget();
        QWidget* after = flow ? static_cast<QWidget*>(flow) : screen_;
        if (before != nullptr && stack_->indexOf(screen_) >= 0 && (before == screen_) != (after == screen_) &&
            isVisible()) {
            const std::optional<Animation> fade =
                Motion::forChange(Motion::reduceMotion() ? Motion::reduced() : Motion::settle());
            EntranceEffect::playLeaving(before, this, {}, fade);
            EntranceEffect::play(after, {}, 0, fade);
        }
        if (flow) {
            if (flow->parent() != this)
                stack_->addWidget(flow);
            stack_->setCurrentWidget(flow);
            flow->show();
        } else if (stack_->indexOf(screen_) >= 0) {
            stack_->setCurrentWidget(screen_);
        }
    }

    // Shows the screen over `leaving`, which stays shown beneath it with the keyboard (a
    // hidden control cannot keep it) until the keyboard moves, a key is pressed on it, or
    // release() comes; the frame then hides it and deletes it.
    void uncoverHolding(SetupFlow* leaving)
    {
        if (isVisible()) {
            const std::optional<Animation> fade =
                Motion::forChange(Motion::reduceMotion() ? Motion::reduced() : Motion::settle());
            EntranceEffect::playLeaving(leaving, this, {}, fade);
            EntranceEffect::play(screen_, {}, 0, fade);
        }
        held_ = leaving;
        screen_->setGeometry(rect());
        screen_->show();
        screen_->raise();
        qApp->installEventFilter(this);
        watch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (held_ && (now == nullptr || !held_->isAncestorOf(now)))
                release();
        });
    }

    // The held flow goes and the stack shows the screen alone. A keyboard still on the flow
    // is left nowhere, for the screen to give it to its own first control (the page gives
    // it to the conversation list).
    void release()
    {
        if (!held_)
            return;
        SetupFlow* held = held_;
        held_ = nullptr;
        disconnect(watch_);
        qApp->removeEventFilter(this);
        if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && held->isAncestorOf(focused))
            focused->clearFocus();
        if (stack_->indexOf(screen_) >= 0)
            stack_->setCurrentWidget(screen_);
        stack_->removeWidget(held);
        held->hide();
        // It may be handing out the very event that let it go.
        held->deleteLater();
    }

    SetupFlow* held() const { return held_; }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (gate_)
            gate_->appeared();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (held_)
            screen_->setGeometry(rect());
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key meant for the flow out of sight lets it go and does nothing there: the
        // keyboard moves on to the screen.
        const QEvent::Type type = event->type();
        if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && held_ && watched->isWidgetType() &&
            (watched == held_ || held_->isAncestorOf(static_cast<QWidget*>(watched)))) {
            // Claimed before the key comes, so that no shortcut takes it; its press lets go.
            if (type == QEvent::KeyPress)
                release();
            event->accept();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // Puts the screen in the stack: shown unless a flow covers it, and over a held flow.
    void placeScreen()
    {
        stack_->addWidget(screen_);
        if (qobject_cast<SetupFlow*>(stack_->currentWidget()) == nullptr)
            stack_->setCurrentWidget(screen_);
        if (held_) {
            // Over the held flow, as uncoverHolding() put the screen before.
            screen_->setGeometry(rect());
            screen_->show();
            screen_->raise();
        }
    }

    QPointer<FirstRunGate> gate_;
    QStackedLayout* stack_;
    QWidget* screen_;
    QPointer<SetupFlow> held_;
    QMetaObject::Connection watch_;
};

FirstRunGate::FirstRunGate(AppModel& model, SetupServices& services, QObject* parent)
    : QObject(parent), model_(model), services_(services)
{
    for (auto signal : {&AppModel::welcomeCompletedChanged, &AppModel::legalAcceptedVersionChanged,
                        &AppModel::replayWelcomeChanged, &AppModel::phaseChanged})
        connect(&model_, signal, this, &FirstRunGate::follow);
    connect(&services_.access, &FullDiskAccess::grantedChanged, this, &FirstRunGate::follow);
    connect(&services_.access, &FullDiskAccess::neededChanged, this, &FirstRunGate::follow);
}

FirstRunGate::~FirstRunGate()
{
    if (flow_ && flow_->parent() == nullptr)
        delete flow_.data();
}

std::optional<SetupMode> FirstRunGate::mode() const
{
    return SetupRoute::of(model_, setupThisLaunch_, services_.access).mode();
}

QWidget* FirstRunGate::wrap(std::unique_ptr<QWidget> screen)
{
    if (frame_) {
        frame_->setScreen(std::move(screen));
    } else {
        frame_ = new Frame(*this, std::move(screen));
    }
    follow();
    return frame_;
}

void FirstRunGate::appeared()
{
    if (appeared_)
        return;
    appeared_ = true;
    if (!model_.welcomeCompleted())
        setupThisLaunch_ = true;
    if (services_.access.probe() == MessagesAccess::AccessProbe::denied)
        services_.access.markNeeded();
    if (!model_.welcomeCompleted())
        model_.defaults().setBoolean(newCustomerKey, true);
    follow();
}

bool FirstRunGate::holdsKeyboard(const SetupFlow* leaving) const
{
    if (!frame_ || !frame_->isVisible() || leaving->parent() != frame_.data() || !keyboardAwaited_)
        return false;
    const QWidget* focused = QApplication::focusWidget();
    return focused != nullptr && leaving->isAncestorOf(focused) && keyboardAwaited_();
}

void FirstRunGate::keyboardAwaitedChanged()
{
    if (frame_ && frame_->held() && !(keyboardAwaited_ && keyboardAwaited_()))
        frame_->release();
}

SetupFlow* FirstRunGate::heldFlow() const
{
    return frame_ ? frame_->held() : nullptr;
}

void FirstRunGate::follow()
{
    const std::optional<SetupMode> next = mode();
    // The flow that showed stays until the frame has pictured it leaving.
    const QPointer<SetupFlow> shown = flow_;
    if (next && (!flow_ || flow_->mode() != *next))
        flow_ = new SetupFlow(*next, model_, services_);
    else if (!next)
        flow_ = nullptr;
    const bool hold = shown && !flow_ && holdsKeyboard(shown);
    if (hold) {
        shown->retire();
        frame_->uncoverHolding(shown);
    }
    else if (frame_)
        frame_->present(flow_);
    if (shown && shown != flow_ && !hold)
        delete shown.data();
    if (next != shownMode_) {
        shownMode_ = next;
        emit modeChanged();
    }
}

}  // namespace ostrel
