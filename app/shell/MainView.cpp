#include "app/shell/MainView.h"

#include "app/shell/ExportWarningView.h"
#include "app/shell/LabelAnnouncer.h"
#include "app/shell/OverlayHost.h"
#include "app/shell/PendingScreen.h"

#include "app/model/AppModel.h"
#include "app/page/PageChrome.h"
#include "app/page/Sidebar.h"
#include "app/reading/TranscriptDetail.h"
#include "app/style/Color.h"
#include "app/tour/TourController.h"
#include "app/tour/TourOverlay.h"
#include "app/tourcore/TourAnchors.h"

#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace ostrel {

MainView::MainView(AppModel& model, Scheduler& scheduler, QUndoStack* undoStack, Hooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), scheduler_(scheduler), undoStack_(undoStack), hooks_(std::move(hooks)),
      chrome_(new PageChrome(this)), sidebar_(new Sidebar(model)), splitter_(new QSplitter(Qt::Horizontal)),
      warningSlot_(nullptr), announcer_(new AnnouncementLabel), speaking_(std::make_shared<LabelAnnouncer>())
{
    // The page's views speak through the live label from the moment they are made.
    speaking_->setLabel(announcer_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The conversation list; the "Search Conversations" command puts focus in its field.
    sidebar_->setMinimumWidth(sidebarMinimum);
    sidebar_->setMaximumWidth(sidebarMaximum);
    connect(&shortcuts_, &WindowShortcuts::searchRequestChanged, sidebar_, &Sidebar::focusSearch);
    // The transcript page, with the page header over it.
    QWidget* detail = makeDetail();
    detail->setMinimumWidth(detailMinimum);
    splitter_->addWidget(sidebar_);
    splitter_->addWidget(detail);
    splitter_->setChildrenCollapsible(false);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({sidebarIdeal, 10'000});
    layout->addWidget(splitter_, 1);

    // Announcements are spoken from here; it takes no room on screen.
    announcer_->setObjectName(QStringLiteral("announcer"));
    announcer_->setFixedHeight(0);
    layout->addWidget(announcer_);

    layTourOverlay();
    warningSlot_ = new OverlayHost(OverlayHost::Backdrop::none, this);
    connect(&model_, &AppModel::pendingExportChanged, this, &MainView::followWarning);
    connect(warningSlot_, &OverlayHost::dismissRequested, this, [this] { model_.setPendingExport(std::nullopt); });
    followWarning();

    connect(&model_, &AppModel::settingsRequestChanged, this, &MainView::handleSettingsRequest);
}

MainView::~MainView() = default;

void MainView::setUndoStack(QUndoStack* undoStack)
{
    if (undoStack == undoStack_)
        return;
    undoStack_ = undoStack;
    if (hooks_.handUndoStack)
        hooks_.handUndoStack(undoStack_);
}

void MainView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (hooks_.handUndoStack)
        hooks_.handUndoStack(undoStack_);
    handleSettingsRequest();
    startUp();
}

// The guided tour: the sidebar column is the first step's area, the tour's keys live in
// the user's settings, and the overlay lies over the split view, speaking through the
// window's live status label.
void MainView::layTourOverlay()
{
    tourTarget(sidebar_, TourTarget::sidebar);
    TourController::shared().setStore(TourStore(&model_.defaults()));
    new TourOverlay(TourOverlay::Services{model_, scheduler_, *chrome_,
                                          [speak = speaker()](const QString& text) { speak(text.toStdString()); }},
                    splitter_);
}

std::function<void(const std::string&)> MainView::speaker() const
{
    return [speaking = speaking_](const std::string& text) { speaking->announce(text); };
}

void MainView::followWarning()
{
    const bool waiting = model_.pendingExport().has_value();
    if (!waiting) {
        if (warningSlot_->content() != nullptr)
            warningSlot_->dismiss();
        return;
    }
    if (warningSlot_->content() != nullptr)
        return;
    warningSlot_->present(std::make_unique<ExportWarningView>(model_, hooks_.viewSettingsChanged));
}

void MainView::handleSettingsRequest()
{
    const std::optional<SettingsTab> tab = model_.settingsRequest();
    if (!tab)
        return;
    model_.setSettingsRequest(std::nullopt);
    model_.selectSettingsTab(*tab);
    if (hooks_.openSettings)
        hooks_.openSettings();
}

void MainView::startUp()
{
    if (!model_.selectedID() && !model_.conversations().empty())
        model_.select(model_.conversations().front().id);
    // Not cancelled when the page goes within the second: the drip is the application's.
    scheduler_.schedule(feedbackDelay, [prepare = hooks_.prepareFeedback] {
        if (prepare)
            prepare();
    });
}

}  // namespace ostrel
