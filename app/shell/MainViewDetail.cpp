// The transcript page of a main window, with the page's own pieces put in its places: the
// page header over the transcript (and the relationship timeline inside it), and the
// window's page state behind the page's hooks.

#include "app/shell/MainView.h"

#include "app/model/AppModel.h"
#include "app/page/PageChrome.h"
#include "app/page/PageHeader.h"
#include "app/page/Sidebar.h"
#include "app/page/TimelineNotices.h"
#include "app/platform/linux/SystemClipboard.h"
#include "app/reading/TranscriptDetail.h"
#include "app/timeline/RelationshipTimeline.h"

#include <QEvent>
#include <QPointer>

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

}  // namespace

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

    TranscriptDetail::Hooks hooks;
    hooks.timelineExpanded = [&chrome] { return chrome.timelineExpanded(); };
    hooks.toggleTimeline = [&chrome] {
        chrome.setCompact(false);
        chrome.setTimelineExpanded(!chrome.timelineExpanded());
    };
    hooks.scrolled = [&chrome](double y) { chrome.scrolled(y); };
    hooks.resetChrome = [&chrome] { chrome.reset(); };
    hooks.canTrim = [this] { return model_.meter().has_value(); };
    hooks.trimToFit = [this] { TimelineNotices::of(this).trimToFit(); };
    hooks.raiseSearchRequest = [this] { sidebar_->focusSearch(); };

    static SystemClipboard detailClipboard;
    auto* detail = new TranscriptDetail(
        model_, TranscriptDetail::Services{scheduler_, ReadingDocumentStore::globalPool(), &detailClipboard},
        std::move(places), std::move(hooks));
    *detailHolder = detail;
    return detail;
}

}  // namespace ostrel
