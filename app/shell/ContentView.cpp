#include "app/shell/ContentView.h"

#include "app/shell/LoadingPhase.h"
#include "app/shell/OverlayHost.h"
#include "app/shell/PendingScreen.h"

#include "app/model/AppModel.h"
#include "app/quickcopy/QuickCopyShortcut.h"
#include "app/quickcopy/QuickCopyTray.h"
#include "app/reading/ContactsSheet.h"
#include "app/setup/DatabaseGuidance.h"
#include "app/setup/DownloadingView.h"
#include "app/setup/ErrorView.h"
#include "app/setup/FirstRunGate.h"
#include "app/setup/SetupFlow.h"
#include "app/setup/SetupServices.h"
#include "app/setup/UnsupportedView.h"
#include "app/style/Color.h"
#include "app/tour/TourController.h"
#include "app/tour/WhatsNewHookup.h"
#include "app/tour/WhatsNewSheet.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

ContentView::ContentView(AppModel& model, MainViewMaker makeMainView, QWidget* parent)
    : QWidget(parent), model_(model), makeMainView_(std::move(makeMainView)),
      shown_(phaseScreen(model.phase())), sheetHost_(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    sheetHost_ = new OverlayHost(OverlayHost::Backdrop::dimmed, this);
    // Setup covers the phase screens while the first-run gate asks for it.
    if (SetupServices* setup = SetupServices::installed()) {
        auto* gate = new FirstRunGate(model_, *setup, this);
        // Setup ending over the page hands the keyboard to the tour's first card when a tour
        // is on its way: it does not pass through the list behind the tour meanwhile.
        TourController& tour = TourController::shared();
        gate->setKeyboardAwaited([this, &tour] {
            return model_.phase().is(ModelPhase::Kind::ready) && (tour.due().has_value() || tour.step().has_value());
        });
        // A start clears its replay request before its step shows: the step is the signal.
        connect(&tour, &TourController::stepChanged, gate, &FirstRunGate::keyboardAwaitedChanged);
        connect(&model_, &AppModel::phaseChanged, gate, &FirstRunGate::keyboardAwaitedChanged);
        gate_ = [gate](std::unique_ptr<QWidget> screen) { return gate->wrap(std::move(screen)); };
    }
    // No screen yet: the first route() makes one.
    shown_.kind = PhaseScreen::Kind::loading;
    shown_.viewName.clear();
    route();
    connect(&model_, &AppModel::phaseChanged, this, &ContentView::route);
    attachWhatsNewHookup();
    attachContactsSheet();
    connect(&model_.bulk(), &BulkExportDriver::phaseChanged, this, &ContentView::followActiveSheet);
    connect(sheetHost_, &OverlayHost::dismissRequested, this, [this] {
        if (auto* sheet = qobject_cast<BulkExportSheet*>(sheetHost_->content()))
            sheet->escape();
    });
    followActiveSheet();
}

void ContentView::followActiveSheet()
{
    const bool wanted = model_.activeSheet() == AppModel::ActiveSheet::bulkExport;
    auto* shown = qobject_cast<BulkExportSheet*>(sheetHost_->content());
    if (wanted && shown == nullptr)
        sheetHost_->present(std::make_unique<BulkExportSheet>(model_.bulk(), exportAllHooks_));
    else if (!wanted && shown != nullptr)
        // The sheet may be ending from inside one of its own buttons (a cancelled folder
        // panel): it goes once that call has returned.
        QMetaObject::invokeMethod(this, [this] {
            if (model_.activeSheet() != AppModel::ActiveSheet::bulkExport &&
                qobject_cast<BulkExportSheet*>(sheetHost_->content()) != nullptr)
                sheetHost_->dismiss();
        }, Qt::QueuedConnection);
}

// What's New opens itself over a calm page and shows as the window's sheet while the model
// says so; Escape counts as "Not Now".
void ContentView::attachWhatsNewHookup()
{
    SetupServices* setup = SetupServices::installed();
    if (setup == nullptr)
        return;
    auto* hookup = new WhatsNewHookup(
        {model_, setup->scheduler,
         [this, setup] { return SetupRoute::of(model_, false, setup->access).mode().has_value(); },
         [] { return TourController::shared().step().has_value(); }},
        this);
    hookup->setObjectName(QStringLiteral("whatsNewHookup"));
    connect(&TourController::shared(), &TourController::stepChanged, hookup, &WhatsNewHookup::readinessChanged);
    if (auto* gate = findChild<FirstRunGate*>())
        connect(gate, &FirstRunGate::modeChanged, hookup, &WhatsNewHookup::readinessChanged);
    const auto follow = [this] {
        auto* shown = qobject_cast<WhatsNewSheet*>(sheetHost_->content());
        if (model_.showingWhatsNew() && shown == nullptr)
            sheetHost_->present(std::make_unique<WhatsNewSheet>(model_, WhatsNew::items(QuickCopyShortcut::works(), QuickCopyTray::available()), [] {
                // Asked for only when the tour would not be offered by itself.
                TourController& tour = TourController::shared();
                if (!tour.due())
                    tour.requestReplay();
            }));
        else if (!model_.showingWhatsNew() && shown != nullptr)
            // The sheet may be ending from inside one of its own buttons.
            QMetaObject::invokeMethod(this, [this] {
                if (!model_.showingWhatsNew() && qobject_cast<WhatsNewSheet*>(sheetHost_->content()) != nullptr)
                    sheetHost_->dismiss();
            }, Qt::QueuedConnection);
    };
    connect(&model_, &AppModel::showingWhatsNewChanged, this, follow);
    connect(sheetHost_, &OverlayHost::dismissRequested, this, [this] {
        if (qobject_cast<WhatsNewSheet*>(sheetHost_->content()) != nullptr)
            model_.setActiveSheet(std::nullopt);
    });
    // The content is on screen once the window that holds it has shown.
    QMetaObject::invokeMethod(hookup, &WhatsNewHookup::appeared, Qt::QueuedConnection);
}

// The sheet that explains where names come from shows while the model says so; Escape
// closes it.
void ContentView::attachContactsSheet()
{
    const auto follow = [this] {
        auto* shown = qobject_cast<ContactsSheet*>(sheetHost_->content());
        if (model_.showingContactsSheet() && shown == nullptr && sheetHost_->content() == nullptr)
            sheetHost_->present(std::make_unique<ContactsSheet>(model_));
        else if (!model_.showingContactsSheet() && shown != nullptr)
            // The sheet may be ending from inside one of its own buttons.
            QMetaObject::invokeMethod(this, [this] {
                if (!model_.showingContactsSheet() && qobject_cast<ContactsSheet*>(sheetHost_->content()) != nullptr)
                    sheetHost_->dismiss();
            }, Qt::QueuedConnection);
    };
    connect(&model_, &AppModel::showingContactsSheetChanged, this, follow);
    connect(sheetHost_, &OverlayHost::dismissRequested, this, [this] {
        if (qobject_cast<ContactsSheet*>(sheetHost_->content()) != nullptr)
            model_.dismissContactsSheet();
    });
}

void ContentView::setGate(Gate gate)
{
    gate_ = std::move(gate);
    shown_.viewName.clear();
    route();
}

QString ContentView::windowTitle() const
{
    return shown_.kind == PhaseScreen::Kind::loading ? QString() : QStringLiteral("Ostrel");
}

void ContentView::route()
{
    const PhaseScreen next = phaseScreen(model_.phase());
    if (screen_ && next.kind == shown_.kind && !shown_.viewName.empty()) {
        // The same screen with new values keeps its state.
        if (next != shown_) {
            if (auto* loading = qobject_cast<LoadingPhase*>(screen_))
                loading->setText(QString::fromStdString(next.text));
            else if (auto* error = qobject_cast<ErrorView*>(screen_))
                error->setContent(QString::fromStdString(next.text), QString::fromStdString(next.message));
            else if (auto* pending = qobject_cast<PendingScreen*>(screen_))
                pending->setContent(QString::fromStdString(next.kind == PhaseScreen::Kind::failed ? next.text : next.viewName),
                                    QString::fromStdString(next.kind == PhaseScreen::Kind::failed ? next.message
                                                                                                   : model_.phase().text()));
        }
        if (auto* downloading = qobject_cast<DownloadingView*>(screen_))
            downloading->setMessageCount(model_.phase().messageCount);
        shown_ = next;
        return;
    }
    const QString oldTitle = screen_ ? windowTitle() : QStringLiteral("\n");
    shown_ = next;
    std::unique_ptr<QWidget> screen = makeScreen(next);
    QWidget* bare = screen.get();
    QWidget* holder = gate_ ? gate_(std::move(screen)) : screen.release();
    screen_ = bare;
    if (holder != wrapped_) {
        delete wrapped_.data();
        wrapped_ = holder;
        layout()->addWidget(wrapped_);
    }
    sheetHost_->raise();
    if (windowTitle() != oldTitle)
        emit windowTitleChanged(windowTitle());
}

std::unique_ptr<QWidget> ContentView::makeScreen(const PhaseScreen& screen)
{
    using Kind = PhaseScreen::Kind;
    switch (screen.kind) {
    case Kind::loading:
        return std::make_unique<LoadingPhase>(QString::fromStdString(screen.text));
    case Kind::main:
        if (makeMainView_)
            return makeMainView_();
        break;
    case Kind::failed:
        return std::make_unique<ErrorView>(QString::fromStdString(screen.text), QString::fromStdString(screen.message),
                                           model_, SetupServices::installed());
    case Kind::onboarding:
        if (SetupServices* setup = SetupServices::installed())
            return std::make_unique<OnboardingView>(model_, *setup);
        break;
    case Kind::noDatabase:
        return std::make_unique<NoDatabaseGuidanceView>(model_, SetupServices::installed());
    case Kind::empty:
        return std::make_unique<EmptyGuidanceView>(model_, SetupServices::installed());
    case Kind::downloading:
        return std::make_unique<DownloadingView>(model_.phase().messageCount, SetupServices::installed());
    case Kind::unsupported:
        return std::make_unique<UnsupportedView>(model_.phase().problems, model_, SetupServices::installed());
    default:
        break;
    }
    return std::make_unique<PendingScreen>(QString::fromStdString(screen.viewName),
                                           QString::fromStdString(model_.phase().text()));
}

void ContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::windowBackground().resolved(this));
}

}  // namespace ostrel
