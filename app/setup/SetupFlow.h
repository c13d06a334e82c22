#pragma once

// The setup wizard: one step at a time in the onboarding scaffold, in one of the four
// modes, with each step's illustration, texts, detail and buttons. Everything it persists
// goes through the model; its own state is the navigation.

#include "app/setup/SetupRoute.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace ostrel {

class AccessDetail;
class AppModel;
class OnboardingScaffold;
class SetupNavigation;
struct SetupServices;

class SetupFlow : public QWidget {
    Q_OBJECT
public:
    using Mode = SetupMode;

    SetupFlow(Mode mode, AppModel& model, SetupServices& services, QWidget* parent = nullptr);
    ~SetupFlow() override;

    Mode mode() const;
    SetupNavigation& navigation() const { return *navigation_; }
    OnboardingScaffold* scaffold() const { return scaffold_; }
    // The right-hand button of the step ("Get Started", "Agree and Continue"…).
    QAbstractButton* primary() const;
    QAbstractButton* back() const;
    AccessDetail* accessDetail() const;

private:
    void rebuild();
    void refreshActions();
    void refreshState();
    QWidget* makeDetail(SetupStep step);

    AppModel& model_;
    SetupServices& services_;
    SetupNavigation* navigation_;
    OnboardingScaffold* scaffold_;
    QPointer<QAbstractButton> primary_;
    QPointer<QAbstractButton> back_;
    QPointer<AccessDetail> accessDetail_;
    SetupStep built_ = SetupStep::welcome;
    bool builtGranted_ = false;
};

// The access page the main window shows while access to chat.db is missing: the setup
// flow in its access mode.
class OnboardingView : public SetupFlow {
    Q_OBJECT
public:
    OnboardingView(AppModel& model, SetupServices& services, QWidget* parent = nullptr);
};

}  // namespace ostrel
