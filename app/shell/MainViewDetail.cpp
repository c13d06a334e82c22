// The transcript page of a main window, with the page's own pieces put in its places: the
// page header over the transcript (and the relationship timeline inside it), and the
// window's page state behind the page's hooks.

#include "app/shell/MainView.h"

#include "app/shell/MainWindow.h"

#include "app/model/AppModel.h"
#include "app/page/ActionBar.h"
#include "app/page/FindBar.h"
#include "app/page/FindSession.h"
#include "app/page/PageChrome.h"
#include "app/page/PageHeader.h"
#include "app/page/PageInspector.h"
#include "app/page/Sidebar.h"
#include "app/page/TimelineNotices.h"
#include "app/paper/DistillOverlay.h"
#include "app/paper/DistillAnchor.h"
#include "app/paper/DistillStage.h"
#include "app/paper/DrainVeil.h"
#include "app/platform/linux/SystemClipboard.h"
#include "app/quickcopy/QuickCopyPanel.h"
#include "app/reading/TranscriptDetail.h"
#include "app/setup/SetupServices.h"
#include "app/timeline/RelationshipTimeline.h"
#include "app/tour/TourController.h"

#include "ostrelkit/fit/FitEstimate.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace ostrel {

namespace {

// Tells the page how tall its floating header is, so the transcript's top clears it.
class HeaderHeightReporter final : public QObject {
public:
    // `detail` is read at each resize: the page makes its first header while it is itself
    // still being made.
    HeaderHeightReporter(QWidget* header, std::shared_ptr<QPointer<TranscriptDetail>> detail, PageChrome& chrome)
        : QObject(header), detail_(std::move(detail)), chrome_(chrome)
    {
        header->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && *detail_)
            (*detail_)->setHeaderHeight(static_cast<QWidget*>(watched)->height(), true, chrome_.foldedByUser());
        return false;
    }

private:
    std::shared_ptr<QPointer<TranscriptDetail>> detail_;
    PageChrome& chrome_;
};

// The timeline inside a page header: it follows and sets the window's expanded flag and
// ratio, and its Trim to Fit goes to its own window's header.
QWidget* makeTimeline(AppModel& model, PageChrome& chrome, QWidget* parent)
{
    auto* timeline = new RelationshipTimeline(model, model.scheduler(), parent);
    timeline->setExpanded(chrome.timelineExpanded());
    timeline->setRatio(chrome.ratio());
    QObject::connect(&chrome, &PageChrome::timelineExpandedChanged, timeline,
                     [timeline, &chrome] { timeline->setExpanded(chrome.timelineExpanded()); });
    QObject::connect(&chrome, &PageChrome::ratioChanged, timeline, [timeline, &chrome] { timeline->setRatio(chrome.ratio()); });
    QObject::connect(timeline, &RelationshipTimeline::expandedChanged, &chrome,
                     [&chrome](bool expanded) { chrome.setTimelineExpanded(expanded); });
    QObject::connect(timeline, &RelationshipTimeline::trimToFit, timeline,
                     [timeline] { TimelineNotices::of(timeline).trimToFit(); });
    return timeline;
}

// The inspector column beside the transcript, made afresh each time it is shown.
TranscriptDetail::Factory inspectorSlot(AppModel& model)
{
    return [&model](QWidget* parent) -> QWidget* { return new PageInspector(model, parent); };
}

// ---- Find: the window's one find session behind the page's find hooks, the find bar in
// its slot, and the page's commands published to the window's menus.

using DetailHolder = std::shared_ptr<QPointer<TranscriptDetail>>;

void wireFind(AppModel& model, Scheduler& scheduler, std::function<void(const std::string&)> speak, QObject* owner,
              DetailHolder detailHolder, TranscriptDetail::Slots& places, TranscriptDetail::Hooks& hooks)
{
    auto* session = new FindSession(owner);
    session->setObjectName(QStringLiteral("findSession"));
    hooks.findIsOpen = [session] { return session->isOpen(); };
    hooks.openFind = [session] { session->open(); };
    hooks.showFind = [session] { session->show(); };
    hooks.closeFind = [session] { session->setIsOpen(false); };
    hooks.findQuery = [session] { return session->query(); };
    hooks.stepFind = [session](bool forward) { session->step(forward); };
    hooks.setFindAnchor = [session](int64_t at) { session->setAnchor(at); };
    hooks.useForFind = [session](const std::string& text, int64_t at) { session->use(text, at); };

    places.findBar = [&model, &scheduler, session, speak, detailHolder](QWidget* parent) -> QWidget* {
        FindScan::Services services{scheduler, FindScan::Runner::pooled(model.pools()), speak};
        return new FindBar(model, *session, std::move(services), [detailHolder] {
            if (*detailHolder)
                (*detailHolder)->setFind(false);
        }, parent);
    };
}

MainWindowActions windowActions(const TranscriptDetail::Commands& commands)
{
    return {commands.canFind,      commands.find,       commands.searchConversations,
            commands.findNext,     commands.findPrevious, commands.useSelectionForFind,
            commands.timelineShown, commands.toggleTimeline, commands.trimToFit,
            commands.review};
}

// Hands the page's commands to its window whenever they may have changed: a new page, a
// new selection in the transcript, the timeline opened or closed, a new measurement, range
// or calibration (whether Trim to Fit has anything to do), and the page coming on screen in
// a window.
class CommandsPublisher final : public QObject {
public:
    CommandsPublisher(TranscriptDetail* detail, AppModel& model, PageChrome& chrome) : QObject(detail), detail_(detail)
    {
        connect(detail, &TranscriptDetail::commandsChanged, this, &CommandsPublisher::publish);
        connect(&model, &AppModel::selectionOutputRangeChanged, this, &CommandsPublisher::publish);
        connect(&chrome, &PageChrome::timelineExpandedChanged, this, &CommandsPublisher::publish);
        for (auto signal : {&AppModel::meterChanged, &AppModel::timelineChanged, &AppModel::presetChanged,
                            &AppModel::customRangeChanged})
            connect(&model, signal, this, &CommandsPublisher::publish);
        connect(&chrome, &PageChrome::ratioChanged, this, &CommandsPublisher::publish);
        detail->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            publish();
        return false;
    }

private:
    void publish()
    {
        if (auto* window = qobject_cast<MainWindow*>(detail_->window()))
            window->setActions(windowActions(detail_->commands()));
    }

    TranscriptDetail* detail_;
};

}  // namespace

// The action bar under the transcript. The window's distill stage draws over the whole
// page, lifts its snapshot from the page card and lands each copy and saved file on the
// bar's buttons; the model plays the drip.
void MainView::placeActionBar(TranscriptDetail::Slots& places, TranscriptDetail::Hooks& detailHooks)
{
    auto* stage = new DistillStage(scheduler_, this, {}, this);
    new DistillOverlay(*stage);
    stage->setPageCapture([this] { return surface_.capture(); });
    detailHooks.pageCard = [this, stage](QWidget* card, QWidget* page) {
        if (card != nullptr)
            DistillAnchor::attachFrame(card, this, [stage](QRectF frame) { stage->setPaperFrame(frame); });
        if (page != nullptr)
            new DrainVeil(*stage, page);
    };
    places.actionBar = [this, stage](QWidget* parent) -> QWidget* {
        ActionBar::Hooks hooks;
        hooks.openSettings = hooks_.openSettings;
        hooks.announce = speaker();
        hooks.preview = [](const std::filesystem::path& file) {
            // A file moved away since opens nothing; the panel says nothing about it.
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        };
        hooks.reveal = [](const std::filesystem::path& file) { showFileInFolder(file); };
        hooks.tourShowsStep = [] { return TourController::shared().step().has_value(); };
        // While the Quick Copy panel shows, its copy is the one that counts.
        hooks.quickCopyPanelVisible = [] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
                return qobject_cast<const QuickCopyPanel*>(window) != nullptr && window->isVisible();
            });
        };
        return new ActionBar(model_, scheduler_, stage, std::move(hooks), parent);
    };
}

TranscriptDetail* MainView::makeDetail()
{
    PageHeader::setTimelineFactory(makeTimeline);
    auto detailHolder = std::make_shared<QPointer<TranscriptDetail>>();
    PageChrome& chrome = *chrome_;

    TranscriptDetail::Slots places;
    places.header = [this, detailHolder, &chrome](QWidget* parent) -> QWidget* {
        auto* header = new PageHeader(model_, chrome, [detailHolder] {
            if (*detailHolder)
                (*detailHolder)->openReview();
        }, parent);
        new HeaderHeightReporter(header, detailHolder, chrome);
        return header;
    };
    places.inspector = inspectorSlot(model_);

    TranscriptDetail::Hooks hooks;
    placeActionBar(places, hooks);
    hooks.timelineExpanded = [&chrome] { return chrome.timelineExpanded(); };
    hooks.toggleTimeline = [&chrome] {
        chrome.setCompact(false);
        chrome.setTimelineExpanded(!chrome.timelineExpanded());
    };
    // The page keeping its target in view as the header folds must not fold the header again.
    hooks.scrolled = [&chrome](double y, bool byReader) { byReader ? chrome.scrolled(y) : chrome.held(y); };
    hooks.resetChrome = [&chrome] { chrome.reset(); };
    hooks.canTrim = [this, &chrome] {
        if (!model_.timeline())
            return false;
        const FitInputs inputs = model_.fitInputs();
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
        return U_SUCCESS(status) && FitEstimate{inputs, *model_.timeline(), chrome.ratio()}.canTrim(*calendar);
    };
    hooks.trimToFit = [this] { TimelineNotices::of(this).trimToFit(); };
    hooks.raiseSearchRequest = [this] { sidebar_->focusSearch(); };
    wireFind(model_, scheduler_, speaker(), this, detailHolder, places, hooks);
    hooks.tourShowsStep = [] { return TourController::shared().step().has_value(); };
    hooks.tightenHeader = [&chrome](QWidget* header, bool tight, bool cramped) {
        if (auto* shown = qobject_cast<PageHeader*>(header))
            shown->setTight(tight);
        chrome.setCramped(cramped);
    };

    static SystemClipboard detailClipboard;
    // The page's documents are built on the application's pools: Qt's global pool carries the
    // painting's own helpers, which a long build there would keep waiting.
    TranscriptDetail::Services services{scheduler_, ReadingDocumentStore::pooled(model_.pools()),
                                        &detailClipboard, &surface_};
    auto* detail = new TranscriptDetail(model_, std::move(services), std::move(places), std::move(hooks));
    *detailHolder = detail;
    new CommandsPublisher(detail, model_, chrome);
    // The page's floating controls stay under the tour: a step shown or gone asks again.
    connect(&TourController::shared(), &TourController::stepChanged, detail, &TranscriptDetail::followTour);
    return detail;
}

}  // namespace ostrel
