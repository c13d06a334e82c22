// The main page's views over a model loaded from a small generated home: the sidebar in
// its states (photos, monograms and glyphs, name and message hits, no results, indexing,
// new activity, both sparse-history cards), the page header in its four layouts, folded
// and with each fit answer, and the notice cards.

#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/model/AppModel.h"
#include "app/page/NoticeCard.h"
#include "app/page/PageChrome.h"
#include "app/page/PageHeader.h"
#include "app/page/Sidebar.h"
#include "app/platform/Pools.h"
#include "app/style/Color.h"
#include "app/timeline/RelationshipTimeline.h"
#include "tools/sampledb/Generator.h"

#include "ostrelkit/detection/SecretCategory.h"
#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <map>

namespace ostrel::shots {

namespace {

// Timers wait until a picture fires the ones it started; the date stands still.
class ManualScheduler final : public Scheduler {
public:
    SteadyClock& clock() override { return SteadyClock::system(); }
    Date currentDate() const override { return date; }
    // The delay is ignored: a callback waits in the list until a picture fires it, so no picture
    // has to wait for real time. The cancel flag is shared between the list and the returned
    // handle.
    Handle schedule(Duration, std::function<void()> callback) override
    {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        pending.push_back({std::move(callback), cancelled});
        return Handle(cancelled);
    }
    // An index into the list, taken before an action to tell its timers from earlier ones. It
    // stays valid because entries are appended and not removed here.
    size_t mark() const { return pending.size(); }
    // Runs the timers started since `from`, once.
    void fireFrom(size_t from)
    {
        // Works on a copy, because a callback may schedule another timer and the growing vector
        // would invalidate the iterators. Timers added meanwhile wait for another call. The flags
        // are shared pointers, so a callback that cancels a later timer of the same batch still
        // stops it.
        std::vector<std::pair<std::function<void()>, std::shared_ptr<std::atomic<bool>>>> due(
            pending.begin() + static_cast<std::ptrdiff_t>(from), pending.end());
        for (auto& [callback, cancelled] : due)
            if (!cancelled->load())
                callback();
    }

    Date date{1'772'721'000.0};
    std::vector<std::pair<std::function<void()>, std::shared_ptr<std::atomic<bool>>>> pending;
};

struct PageModel : GeneratedHome<ManualScheduler> {
    // The meter of the conversation opened first, kept so that plain() can put it back after a
    // picture has replaced it.
    std::optional<TokenMeter> measured;

    PageModel() : GeneratedHome(7, 14, 4, 4000)
    {
        // The model does work on the pools, so they are settled before its conversations are read;
        // the same is done after each selection.
        pools.settle();
        // Sets today to three days, 259,200 seconds, after the newest message, so dates shown
        // relative to today come out the same on every run. An empty list has no front, hence the
        // check.
        if (!model->conversations().empty())
            scheduler.date = Date{model->conversations().front().lastMessageDate.unixSeconds + 3 * 86400.0};
        openFirst();
        measured = model->meter();
    }

    void openFirst()
    {
        // The longest one-to-one conversation: the header has the most to say about it.
        const Conversation* chosen = nullptr;
        // Groups are passed over, and the strict comparison keeps the earlier of two equals: with
        // counts 40, 90, 90 the second is chosen.
        for (const Conversation& conversation : model->conversations())
            if (!conversation.isGroup && (chosen == nullptr || conversation.messageCount > chosen->messageCount))
                chosen = &conversation;
        // With no one-to-one conversation the selection stays as it is. If the right one is
        // already open, selecting and settling again is spared.
        if (chosen != nullptr && model->selectedID() != chosen->id) {
            model->select(chosen->id);
            pools.settle();
        }
    }

    // Back to the plain ready state between pictures.
    void plain()
    {
        // Pictures share one model, so these calls put back what an earlier picture may have
        // changed. They must run before a picture applies its own change, or they would wipe it
        // out.
        model->setHasNewActivity(false);
        model->setIsIndexingContent(false);
        model->setListCompleteness(Completeness::full());
        model->setIsRefreshing(false);
        model->setMeter(measured);
    }

    // The top of the list in view: the newest conversation open.
    void openNewest()
    {
        // Relies on the list being sorted newest first, and does nothing when it is empty or that
        // conversation is already open.
        if (!model->conversations().empty() && model->selectedID() != model->conversations().front().id) {
            model->select(model->conversations().front().id);
            pools.settle();
        }
    }

    // Built on first use and then kept, so the home is generated once for all the pictures, and
    // not before a picture asks for it.
    static PageModel& shared()
    {
        static PageModel instance;
        return instance;
    }
};

// A plain background the size of a window's column, so the picture shows the view as placed.
class Backdrop final : public QWidget {
public:
    explicit Backdrop(QSize size)
    {
        resize(size);
        auto* layout = new QVBoxLayout(this);
        // These 16 px on each side are the 32 px the header builders add to and subtract from
        // their widths and heights.
        layout->setContentsMargins(16, 16, 16, 16);
    }
    // With top alignment alone a child keeps its own height but takes the full width. The cast
    // holds because the constructor installs a QVBoxLayout.
    void add(QWidget* child) { static_cast<QVBoxLayout*>(layout())->addWidget(child, 0, Qt::AlignTop); }
    // Call it after the last add(): the stretch takes the spare height at the bottom, so the
    // children stay together at the top.
    void finish() { static_cast<QVBoxLayout*>(layout())->addStretch(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }
};

// Resets the shared model, opens the newest conversation, applies the picture's change and only
// then builds the view, which therefore starts out in the wanted state.
std::unique_ptr<QWidget> sidebar(const std::function<void(PageModel&)>& before, const QString& search = {})
{
    PageModel& shot = PageModel::shared();
    shot.plain();
    shot.openNewest();
    if (before)
        before(shot);
    auto view = std::make_unique<Sidebar>(*shot.model);
    view->resize(300, 720);
    if (!search.isEmpty()) {
        // The mark is taken after the view is built, so timers started by its construction are
        // left alone. Typing the text starts the search's timer, fireFrom runs it at once, and
        // settling the pools lets the results arrive before the picture is taken.
        const size_t mark = shot.scheduler.mark();
        view->searchField()->setText(search);
        shot.scheduler.fireFrom(mark);
        shot.pools.settle();
    }
    return view;
}

Screen sidebarScreen(const char* name, const char* summary, std::function<void(PageModel&)> before, QString search = {})
{
    // The lambda owns the change and the search text, because it runs long after this function has
    // returned.
    return Screen{name, summary, [before = std::move(before), search](const ShotContext&) { return sidebar(before, search); }};
}

// The empty braces make an empty function, which sidebar() tests for and skips.
const Registration sidebarPlain{sidebarScreen(
    "page-sidebar", "the conversation list: photos, monograms, grey glyphs and group clusters, the open one selected", {})};
// The search pictures depend on the generated data: this text and the next must occur in it, and
// the one for no results must not.
const Registration sidebarNames{sidebarScreen("page-sidebar-name-hits", "a search matching names and numbers", {}, "an")};
const Registration sidebarSnippets{
    sidebarScreen("page-sidebar-text-hits", "a search found in message text, with excerpts", {}, "dinner")};
const Registration sidebarNone{sidebarScreen("page-sidebar-no-results", "a search without hits", {}, "zzqxv")};
// The flag is set before the view exists and the search runs, so the empty result is met while
// indexing is still on.
const Registration sidebarIndexing{sidebarScreen(
    "page-sidebar-indexing", "no hits while the index is built: no placeholder, the indexing footer",
    [](PageModel& shot) { shot.model->setIsIndexingContent(true); }, "zzqxv")};
const Registration sidebarReplaced{sidebarScreen(
    "page-sidebar-replaced", "another file copied over the database: the list stays, the footer says so",
    [](PageModel& shot) { shot.model->setDatabaseBeingReplaced(true); })};
const Registration sidebarActivity{sidebarScreen("page-sidebar-activity", "new messages: the refresh button's dot",
                                                 [](PageModel& shot) { shot.model->setHasNewActivity(true); })};
const Registration sidebarStale{sidebarScreen(
    "page-sidebar-banner-old", "the sparse-history card for a stale history", [](PageModel& shot) {
        shot.model->setListCompleteness(Completeness::sparse(Completeness::SparseReason::staleNewest));
    })};
const Registration sidebarShallow{sidebarScreen(
    "page-sidebar-banner-recent", "the sparse-history card for a shallow history", [](PageModel& shot) {
        shot.model->setListCompleteness(Completeness::sparse(Completeness::SparseReason::shallowFloor));
    })};

struct HeaderShot {
    std::unique_ptr<PageChrome> chrome = std::make_unique<PageChrome>();
};

std::unique_ptr<QWidget> header(int width, const std::function<void(PageModel&, PageChrome&)>& setUp)
{
    // Unlike the sidebar, the header is built before the picture's change is applied, so the view
    // has to follow changes to the model and to the chrome.
    PageModel& shot = PageModel::shared();
    shot.plain();
    shot.openFirst();
    // The height of 10 is a placeholder until the header can be asked how high it is at its final
    // width.
    auto backdrop = std::make_unique<Backdrop>(QSize(width, 10));
    // The backdrop is the parent of both the chrome and the header, so the chrome lives as long as
    // the view that refers to it.
    auto* chrome = new PageChrome(backdrop.get());
    auto* view = new PageHeader(*shot.model, *chrome, {}, backdrop.get());
    if (setUp)
        setUp(shot, *chrome);
    backdrop->add(view);
    backdrop->finish();
    // Never narrower than the page lets the header be: the detail column keeps it that wide.
    width = std::max(width, view->minimumSizeHint().width() + 32);
    // The header's own width is the backdrop's less 32. If 440 is asked for and the header needs
    // at least 420, the backdrop becomes 452 wide and the height is asked for at 420.
    backdrop->resize(width, (view->hasHeightForWidth() ? view->heightForWidth(width - 32) : view->sizeHint().height()) + 32);
    return backdrop;
}

Screen headerScreen(const char* name, const char* summary, int width,
                    std::function<void(PageModel&, PageChrome&)> setUp = {})
{
    return Screen{name, summary, [width, setUp = std::move(setUp)](const ShotContext&) { return header(width, setUp); }};
}

void meter(PageModel& shot, double over)
{
    TokenMeter value = shot.model->meter().value_or(TokenMeter{});
    value.window = shot.model->plan().window;
    value.tokens = static_cast<int64_t>(static_cast<double>(value.window) * over);
    shot.model->setMeter(value);
}

// The first four pictures differ in width alone; the header picks its layout from the room it is
// given.
const Registration headerWide{headerScreen("page-header-wide", "every AI named beside the range", 980)};
const Registration headerSelected{headerScreen("page-header-selected", "only the chosen AI named", 700)};
const Registration headerMarks{headerScreen("page-header-marks", "marks only", 590)};
const Registration headerStacked{headerScreen("page-header-stacked", "the controls stacked", 440)};
const Registration headerCompact{headerScreen("page-header-compact", "folded into one line", 760,
                                              [](PageModel&, PageChrome& chrome) { chrome.fold(); })};
const Registration headerTooLong{headerScreen("page-header-too-long", "too long to paste: suggestion, Learn more, plan menu",
                                              860, [](PageModel& shot, PageChrome&) { meter(shot, 4.0); })};
// The meter is raised first and the chrome folded after it, so the folded header is seen with the
// too-long answer already in place.
const Registration headerTooLongCompact{
    headerScreen("page-header-too-long-compact", "folded while too long", 760, [](PageModel& shot, PageChrome& chrome) {
        meter(shot, 4.0);
        chrome.fold();
    })};
const Registration headerFound{headerScreen(
    "page-header-found", "the controls stacked, three kinds of flagged items: the sentence breaks between them", 440,
    [](PageModel& shot, PageChrome&) {
        // Three separate ranges of four characters, at 0, 10 and 20, each of another category,
        // give the sentence three kinds to list. The positions need not match real secrets in the
        // text.
        Transcript::RenderResultBuilder flagged;
        flagged.addHighlightMark({{0, 4}, SecretCategory::creditCard});
        flagged.addHighlightMark({{10, 4}, SecretCategory::bankAccount});
        flagged.addHighlightMark({{20, 4}, SecretCategory::password});
        shot.model->setRenderedResult(std::make_shared<const Transcript::RenderResult>(flagged.finish()));
    })};
// Takes the measurement away altogether; plain() restores the saved one for the next picture.
const Registration headerReading{headerScreen("page-header-reading", "before the first measurement", 860,
                                              [](PageModel& shot, PageChrome&) { shot.model->setMeter(std::nullopt); })};

// The header as the detail page floats it: in a column aligned to its top, with the open
// conversation's timeline strip under the range control.
std::unique_ptr<QWidget> headerWithStrip(int width)
{
    PageModel& shot = PageModel::shared();
    shot.plain();
    shot.openFirst();
    // The factory belongs to the class, not to one header, so it must be set before the header is
    // constructed. Capturing the model by reference is sound because the shared instance lives
    // until the program ends.
    PageHeader::setTimelineFactory([&shot](AppModel& model, PageChrome&, QWidget* parent) -> QWidget* {
        return new RelationshipTimeline(model, shot.scheduler, parent);
    });
    auto backdrop = std::make_unique<Backdrop>(QSize(width, 10));
    // Created without a parent; adding it to the backdrop's layout below gives it one.
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setAlignment(Qt::AlignTop | Qt::AlignRight);
    auto* chrome = new PageChrome(backdrop.get());
    auto* view = new PageHeader(*shot.model, *chrome, {}, column);
    // Cleared as soon as the header is built, or every header picture made afterwards would get a
    // timeline strip too.
    PageHeader::setTimelineFactory({});
    rows->addWidget(view);
    backdrop->add(column);
    backdrop->finish();
    width = std::max(width, view->minimumSizeHint().width() + 32);
    // The height is asked of the column, since its layout is what places the header here.
    backdrop->resize(width, column->heightForWidth(width - 32) + 32);
    return backdrop;
}

Screen stripScreen(const char* name, const char* summary, int width)
{
    return Screen{name, summary, [width](const ShotContext&) { return headerWithStrip(width); }};
}

// The same kind of width steps as the plain headers, so each layout can be compared with and
// without the strip.
const Registration stripWide{stripScreen("page-header-strip-wide", "the timeline strip under every AI named beside the range", 980)};
const Registration stripSelected{stripScreen("page-header-strip-selected", "the timeline strip, only the chosen AI named", 700)};
const Registration stripMarks{stripScreen("page-header-strip-marks", "the timeline strip, marks only", 590)};
const Registration stripStacked{stripScreen("page-header-strip-stacked", "the range, the timeline strip and the AI choice stacked", 500)};

std::unique_ptr<QWidget> notices(const ShotContext&)
{
    // The notices use a fixed size and are not measured, so a longer text or a third card may need
    // a larger backdrop.
    auto backdrop = std::make_unique<Backdrop>(QSize(600, 240));
    backdrop->add(new NoticeCard(QStringLiteral("exclamationmark.circle"),
                                 QStringLiteral("Saved \u201CAnn Lee.txt\u201D. The file is too large for one "
                                                "message, so upload it as a file instead of pasting."),
                                 {}));
    backdrop->add(new NoticeCard(QStringLiteral("eye.slash"), QStringLiteral("2 redactions moved with their messages."), {}));
    backdrop->finish();
    return backdrop;
}

// The builder has the signature a Screen expects, so it is passed directly, with no lambda around
// it.
const Registration noticeCards{Screen{"page-notice-cards", "the export and redaction notice cards", notices}};

}  // namespace

}  // namespace ostrel::shots
