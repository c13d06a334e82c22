#include "app/setup/FirstRunGate.h"

#include "app/model/AppModel.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/SetupFlow.h"
#include "app/setup/SetupServices.h"
#include "app/style/EntranceEffect.h"
#include "app/style/Motion.h"

#include <QStackedLayout>

namespace ostrel {

// One phase screen, with the setup flow laid over it while setup shows.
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
        // The flow outlives the screen it covered: the next frame takes it. When the gate has
        // gone first (the window closing), the flow simply goes with this frame.
        if (gate_ && gate_->flow_ && gate_->flow_->parent() == this) {
            stack_->removeWidget(gate_->flow_);
            gate_->flow_->hide();
            gate_->flow_->setParent(nullptr);
        }
    }

    void present(SetupFlow* flow)
    {
        // Between setup and the content the two cross-fade; a new mode keeps the flow as it is.
        QWidget* before = stack_->currentWidget();
        QWidget* after = flow ? static_cast<QWidget*>(flow) : screen_;
        if ((before == screen_) != (after == screen_) && isVisible()) {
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
        } else {
            stack_->setCurrentWidget(screen_);
        }
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (gate_)
            gate_->appeared();
    }

private:
    QPointer<FirstRunGate> gate_;
    QStackedLayout* stack_;
    QWidget* screen_;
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

std::unique_ptr<QWidget> FirstRunGate::wrap(std::unique_ptr<QWidget> screen)
{
    auto frame = std::make_unique<Frame>(*this, std::move(screen));
    frame_ = frame.get();
    follow();
    return frame;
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

void FirstRunGate::follow()
{
    const std::optional<SetupMode> next = mode();
    // The flow that showed stays until the frame has pictured it leaving.
    const QPointer<SetupFlow> shown = flow_;
    if (next && (!flow_ || flow_->mode() != *next))
        flow_ = new SetupFlow(*next, model_, services_);
    else if (!next)
        flow_ = nullptr;
    if (frame_)
        frame_->present(flow_);
    if (shown && shown != flow_)
        delete shown.data();
    if (next != shownMode_) {
        shownMode_ = next;
        emit modeChanged();
    }
}

}  // namespace ostrel
