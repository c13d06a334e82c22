#include "app/page/ConversationListModel.h"
#include "app/page/ConversationListView.h"
#include "app/page/ConversationRow.h"
#include "app/page/FitSentence.h"
#include "app/page/HowMuchControl.h"
#include "app/page/PageChrome.h"
#include "app/page/PageHeader.h"
#include "app/page/CompactLine.h"
#include "app/page/SymbolButton.h"
#include "app/page/Sidebar.h"
#include "app/page/SparseBanner.h"
#include "app/page/TimelineNotices.h"
#include "app/page/WhichAIControl.h"
#include "app/style/Color.h"
#include "app/style/ColourEmojiFont.h"
#include "app/style/ColorScheme.h"
#include "app/style/CopperLinkButton.h"
#include "app/timeline/RelationshipTimeline.h"
#include "app/style/SegmentButton.h"
#include "app/style/Segments.h"

#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"

#include "ostrelkit/fit/FitEstimate.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <unicode/calendar.h>

using namespace ostrel;
using std::chrono::milliseconds;

namespace {

// Puts back the headers' own timeline factory when a test that set one ends.
struct TimelineFactoryReset {
    ~TimelineFactoryReset() { PageHeader::setTimelineFactory({}); }
};

class PageWindowTest : public test::ReadyModelTest {
protected:
    void openLargest()
    {
        const Conversation* largest = nullptr;
        for (const Conversation& conversation : model->conversations())
            if (largest == nullptr || conversation.messageCount > largest->messageCount)
                largest = &conversation;
        ASSERT_NE(largest, nullptr);
        model->select(largest->id);
        home.settle();
    }

    // Headers of this test make real timelines, on the test's clock.
    void useRealTimelines()
    {
        PageHeader::setTimelineFactory([this](AppModel& shown, PageChrome&, QWidget* parent) -> QWidget* {
            return new RelationshipTimeline(shown, home.scheduler, parent);
        });
    }

    // The largest conversation open with a meter at four times the paste window.
    void openLargestTooLong()
    {
        openLargest();
        ASSERT_TRUE(model->timeline());
        TokenMeter over = model->meter().value_or(TokenMeter{});
        over.window = model->plan().window;
        over.tokens = over.window * 4;
        model->setMeter(over);
    }
};

}  // namespace

TEST_F(PageWindowTest, SidebarFollowsTypingAfterThePauseAndOpensAMessageHitWithItsSeed)
{
    Sidebar sidebar(*model);
    sidebar.resize(300, 600);
    const size_t all = model->conversations().size();
    ASSERT_EQ(sidebar.rows()->hits().size(), all);
    // Build the index the message search needs.
    home.advance(milliseconds(0));
    ASSERT_NE(model->contentIndex(), nullptr);

    // A word of the generated messages that names nobody.
    sidebar.searchField()->setText(QStringLiteral("dinner"));
    home.advance(milliseconds(179), milliseconds(179));
    EXPECT_EQ(sidebar.rows()->hits().size(), all) << "nothing before the pause ends";
    home.advance(milliseconds(1), milliseconds(1));
    const auto hits = sidebar.rows()->hits();
    ASSERT_FALSE(hits.empty());
    ASSERT_LT(hits.size(), all);
    const auto textHit = std::find_if(hits.begin(), hits.end(), [this](const auto& hit) {
        return hit.snippetQuery.has_value() && hit.id != model->selectedID();
    });
    ASSERT_NE(textHit, hits.end());

    // The row reads as its label, with the excerpt in place of the count.
    const int row = sidebar.rows()->rowOf(textHit->id);
    const QString label = sidebar.rows()->index(row).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(label.contains(QStringLiteral("dinner"), Qt::CaseInsensitive)) << label.toStdString();

    // Picking it opens it with find seeded; picking it again does nothing.
    sidebar.list()->selectionModel()->setCurrentIndex(sidebar.rows()->index(row), QItemSelectionModel::ClearAndSelect);
    home.settle();
    EXPECT_EQ(model->selectedID(), textHit->id);
    EXPECT_EQ(model->pendingFind(), std::optional<std::string>("dinner"));

    // Clearing the field brings the whole list back at once.
    sidebar.searchField()->clear();
    EXPECT_EQ(sidebar.rows()->hits().size(), all);
    // The open conversation stays highlighted.
    const QModelIndexList selected = sidebar.list()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(sidebar.rows()->hit(selected.front().row())->id, textHit->id);
    // A deselection by the list does not close it.
    sidebar.list()->selectionModel()->clearSelection();
    EXPECT_EQ(model->selectedID(), textHit->id);
    EXPECT_EQ(sidebar.list()->selectionModel()->selectedIndexes().size(), 1);
}

// Down in the search field goes to the list's first row, as GNOME's own lists do: the list
// takes the keyboard there, and a screen reader follows it onto that row.
TEST_F(PageWindowTest, DownInTheSidebarsSearchFieldGoesToTheListsFirstRow)
{
    Sidebar sidebar(*model);
    sidebar.setAnnounce([](const QString&) {});
    sidebar.resize(300, 600);
    sidebar.show();
    QApplication::setActiveWindow(&sidebar);
    home.advance(milliseconds(0));
    ASSERT_NE(model->contentIndex(), nullptr);
    auto* list = static_cast<ConversationListView*>(sidebar.list());
    std::vector<int> focused;
    list->setNotify([&focused](QAccessibleEvent& event) {
        if (event.type() == QAccessible::Focus)
            focused.push_back(event.child());
    });
    for (const char* query : {"", "a"}) {
        SCOPED_TRACE(query);
        focused.clear();
        sidebar.searchField()->setFocus();
        sidebar.searchField()->setText(QString::fromUtf8(query));
        home.advance(milliseconds(200), milliseconds(200));
        ASSERT_FALSE(sidebar.rows()->hits().empty());
        ASSERT_TRUE(sidebar.searchField()->hasFocus());
        QTest::keyClick(sidebar.searchField(), Qt::Key_Down);
        home.settle();
        EXPECT_TRUE(list->hasFocus()) << "the list takes the keyboard";
        EXPECT_EQ(list->currentIndex(), list->conversationIndex(0));
        // A reader hears the row, not the list alone, also when the row was current already.
        EXPECT_EQ(focused, std::vector<int>{0});
        EXPECT_EQ(sidebar.searchField()->text().toStdString(), query) << "the search stays";
    }
    list->setNotify([](QAccessibleEvent&) {});
}

// The keyboard stays in the search field while the list narrows: what a search found is said
// once its result shows, as a count, and said again only when the count changes.
TEST_F(PageWindowTest, TheSidebarSaysHowManyConversationsASearchFoundOnceTheListHasSettled)
{
    Sidebar sidebar(*model);
    std::vector<std::string> said;
    sidebar.setAnnounce([&said](const QString& text) { said.push_back(text.toStdString()); });
    sidebar.resize(300, 600);
    home.advance(milliseconds(0));
    ASSERT_NE(model->contentIndex(), nullptr);
    const auto found = [&] { return std::to_string(sidebar.rows()->hits().size()); };
    const auto type = [&](const char* text) {
        said.clear();
        sidebar.searchField()->setText(QString::fromUtf8(text));
        home.advance(milliseconds(179), milliseconds(179));
        EXPECT_TRUE(said.empty()) << text << ": nothing while the user may still be typing";
        home.advance(milliseconds(1), milliseconds(1));
    };

    type("a");
    const std::string one = found();
    ASSERT_NE(sidebar.rows()->hits().size(), 1u);
    EXPECT_EQ(said, std::vector<std::string>{one + " conversations"});

    // A query that keeps the count says nothing new; one that changes it says the new count.
    type("a ");
    EXPECT_EQ(found(), one);
    EXPECT_TRUE(said.empty());
    type("zzqx");
    ASSERT_TRUE(sidebar.rows()->hits().empty());
    EXPECT_EQ(said, std::vector<std::string>{"0 conversations"});

    // A cleared field ends the search: the whole list back is told once, and the next search
    // is told afresh.
    said.clear();
    sidebar.searchField()->clear();
    home.advance(milliseconds(200), milliseconds(200));
    EXPECT_EQ(said, std::vector<std::string>{"Search cleared, " + found() + " conversations"});
    ASSERT_EQ(sidebar.rows()->hits().size(), model->conversations().size());
    said.clear();
    model->refreshAll();
    home.settle();
    EXPECT_TRUE(said.empty()) << "the whole list refreshed says nothing";
    type("a");
    EXPECT_EQ(said, std::vector<std::string>{one + " conversations"});

    // A refreshed list under the same search says nothing when the count holds.
    said.clear();
    model->refreshAll();
    home.settle();
    EXPECT_TRUE(said.empty());
}

TEST_F(PageWindowTest, SidebarShowsNoPlaceholderWhileIndexing)
{
    Sidebar sidebar(*model);
    home.advance(milliseconds(0));
    model->setIsIndexingContent(true);
    sidebar.searchField()->setText(QStringLiteral("zzqxv"));
    home.advance(milliseconds(200), milliseconds(200));
    EXPECT_TRUE(sidebar.rows()->hits().empty());
    EXPECT_EQ(sidebar.placeholder(), std::nullopt);
    model->setIsIndexingContent(false);
    EXPECT_EQ(sidebar.placeholder(), QStringLiteral("No Results for \u201Czzqxv\u201D"));
}

namespace {

// The first interface under `root` with this name and role, walking the tree as a screen
// reader does: from each interface to its children.
QAccessibleInterface* findAccessible(QAccessibleInterface* root, const QString& name, QAccessible::Role role)
{
    if (root == nullptr)
        return nullptr;
    if (root->text(QAccessible::Name) == name && root->role() == role)
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = findAccessible(root->child(i), name, role))
            return found;
    return nullptr;
}

}  // namespace

TEST_F(PageWindowTest, TheSparseHistoryCardSpeaksAndIsDismissedFromTheAccessibilityTree)
{
    model->setListCompleteness(Completeness::sparse(Completeness::SparseReason::staleNewest));
    ASSERT_TRUE(model->showSparseBanner());
    Sidebar sidebar(*model);
    sidebar.resize(300, 600);
    sidebar.show();
    ASSERT_TRUE(sidebar.rows()->banner());
    const QString label = sidebar.rows()->index(0).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(label.startsWith(QStringLiteral("Only seeing old messages? "))) << label.toStdString();
    EXPECT_GT(label.size(), 40) << "the message follows the title: " << label.toStdString();

    QAccessibleInterface* dismiss =
        findAccessible(QAccessible::queryAccessibleInterface(&sidebar), QStringLiteral("Dismiss"), QAccessible::Button);
    ASSERT_NE(dismiss, nullptr) << "the card's Dismiss button is not in the tree";
    ASSERT_NE(dismiss->actionInterface(), nullptr);
    EXPECT_TRUE(dismiss->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Pressing through the interface clicks after Qt's own short animation; the click itself.
    auto* button = qobject_cast<QAbstractButton*>(dismiss->object());
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_FALSE(model->showSparseBanner());
    EXPECT_FALSE(sidebar.rows()->banner());
    EXPECT_EQ(findAccessible(QAccessible::queryAccessibleInterface(&sidebar), QStringLiteral("Dismiss"), QAccessible::Button),
              nullptr);
}

TEST_F(PageWindowTest, ANewSearchResultShowsItsFirstRowAndKeepsTheOpenOneSelected)
{
    Sidebar sidebar(*model);
    sidebar.resize(300, 320);
    sidebar.show();
    home.advance(milliseconds(0));
    QCoreApplication::processEvents();
    // The last conversation of the list opened: the list scrolls down to it.
    const auto all = sidebar.rows()->hits();
    ASSERT_GT(all.size(), 8u);
    model->select(all.back().id);
    home.settle();
    QScrollBar* bar = sidebar.list()->verticalScrollBar();
    ASSERT_GT(bar->value(), 0) << "the open row is brought into view";

    // A query that keeps many conversations, the open one among them.
    sidebar.searchField()->setText(QStringLiteral("e"));
    home.advance(milliseconds(180), milliseconds(180));
    QCoreApplication::processEvents();
    const auto hits = sidebar.rows()->hits();
    ASSERT_FALSE(hits.empty());
    const int open = sidebar.rows()->rowOf(all.back().id);
    ASSERT_GT(open, 6) << "the open conversation should be far down the result";
    EXPECT_EQ(bar->value(), 0) << "the result starts at its first row";
    EXPECT_TRUE(sidebar.list()->viewport()->rect().contains(sidebar.list()->visualRect(sidebar.rows()->index(0))));
    const QModelIndexList selected = sidebar.list()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), open) << "the open conversation stays selected";
}

TEST_F(PageWindowTest, TheHeaderTakesTheHeightOfItsUnfoldingTimeline)
{
    // A timeline whose chart comes in under its first row, as it does when it unfolds.
    QPointer<QWidget> chart;
    const TimelineFactoryReset reset;
    PageHeader::setTimelineFactory([&chart](AppModel&, PageChrome&, QWidget* parent) -> QWidget* {
        auto* strip = new QWidget(parent);
        auto* rows = new QVBoxLayout(strip);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        auto* first = new QWidget(strip);
        first->setFixedHeight(20);
        rows->addWidget(first);
        chart = new QWidget(strip);
        chart->setFixedHeight(80);
        chart->hide();
        rows->addWidget(chart);
        return strip;
    });
    openLargest();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    PageChrome chrome;
    auto* header = new PageHeader(*model, chrome, {}, &window);
    column->addWidget(header);
    column->addStretch(1);
    window.resize(900, 700);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(chart) << "the header holds no timeline";
    const int folded = header->height();
    chart->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(header->height(), folded + 80) << "the unfolded timeline is cut off";
    EXPECT_EQ(chart->height(), 80);
}

TEST_F(PageWindowTest, TrimToFitAndShowTimelineReachOnlyTheWindowAsked)
{
    ASSERT_NO_FATAL_FAILURE(openLargestTooLong());

    QWidget first;
    QWidget second;
    PageChrome firstChrome;
    PageChrome secondChrome;
    auto* firstHeader = new PageHeader(*model, firstChrome, {}, &first);
    auto* secondHeader = new PageHeader(*model, secondChrome, {}, &second);
    first.show();
    second.show();
    firstChrome.fold();
    secondChrome.fold();

    const FitInputs inputs = model->fitInputs();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    const auto range = FitEstimate{inputs, *model->timeline(), firstChrome.ratio()}.trimmedRange(*calendar);
    ASSERT_TRUE(range) << "the generated conversation should be too long to keep whole";

    test::SignalCount ranges(model.get(), &AppModel::customRangeChanged);
    TimelineNotices::of(firstHeader).trimToFit();
    // The range is measured off the main thread before it is set.
    home.settle();
    EXPECT_EQ(ranges.count(), 1) << "one window trims once";
    EXPECT_EQ(model->preset(), DatePreset::custom);
    EXPECT_FALSE(firstChrome.compact());
    EXPECT_TRUE(secondChrome.compact()) << "the other window stays folded";

    TimelineNotices::of(secondHeader).showTimeline();
    EXPECT_TRUE(secondChrome.timelineExpanded());
    EXPECT_FALSE(secondChrome.compact());
    EXPECT_FALSE(secondChrome.foldedByUser());
    EXPECT_FALSE(firstChrome.timelineExpanded());
    home.settle();
}

// The narrowest header the page allows stacks its controls: every "How much" segment lies
// whole inside the panel, and a fit sentence too long for the room that is left ends in an
// ellipsis before its link instead of being cut mid-word.
TEST_F(PageWindowTest, TheNarrowestHeaderShowsEveryControlWholeAndShortensTheSentenceWithAnEllipsis)
{
    ASSERT_NO_FATAL_FAILURE(openLargestTooLong());

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    PageChrome chrome;
    auto* header = new PageHeader(*model, chrome, {}, &window);
    column->addWidget(header);
    column->addStretch(1);
    window.show();
    QCoreApplication::processEvents();
    // Once shown the header has calibrated its estimate, which may mark more segments.
    window.resize(header->minimumSizeHint().width(), 600);
    QCoreApplication::processEvents();
    ASSERT_EQ(header->width(), header->minimumSizeHint().width());
    EXPECT_EQ(header->controlsLayout(), PageHeader::Layout::stacked);

    // The panel's content, inside its 14-point padding.
    QWidget* full = header->fitSentence()->parentWidget();
    const QRect inside = QRect(full->mapTo(header, QPoint(0, 0)), full->size()).adjusted(14, 14, -14, -14);
    Segments* segments = header->howMuch()->segments();
    ASSERT_NE(segments, nullptr);
    for (int i = 0; i < segments->count(); ++i) {
        QWidget* segment = segments->segment(i);
        const QRect rect(segment->mapTo(header, QPoint(0, 0)), segment->size());
        EXPECT_TRUE(inside.contains(rect)) << segments->items()[static_cast<size_t>(i)].title.toStdString() << " at "
                                           << rect.left() << ".." << rect.right() << " in " << inside.right();
    }

    FitSentence* fit = header->fitSentence();
    QLabel* words = nullptr;
    for (QLabel* label : fit->findChildren<QLabel*>())
        if (label->objectName() == QLatin1String("fitText"))
            words = label;
    ASSERT_NE(words, nullptr);
    const QString shown = words->text();
    EXPECT_LE(words->fontMetrics().horizontalAdvance(shown), words->width()) << shown.toStdString() << " is cut";
    EXPECT_LE(words->geometry().right(), fit->suggestionButton()->geometry().left());
    EXPECT_NE(shown, fit->sentence()) << "the room is too small for the whole sentence";
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(fit->sentence().startsWith(shown.chopped(1))) << shown.toStdString();
}

// The detail page floats the header in a column of its own, aligned to the column's top,
// and gives the column the height it asks for at the page's width. In every layout, with the
// timeline strip under the range, each control shows whole inside the panel and the fit
// sentence comes below the AI choice.
TEST_F(PageWindowTest, EveryHeaderLayoutWithATimelineStripShowsEachControlWhole)
{
    const TimelineFactoryReset reset;
    useRealTimelines();
    openLargest();
    ASSERT_TRUE(model->timeline());

    QWidget page;
    auto* column = new QWidget(&page);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setAlignment(Qt::AlignTop | Qt::AlignRight);
    PageChrome chrome;
    auto* header = new PageHeader(*model, chrome, {}, column);
    rows->addWidget(header);
    page.resize(1200, 800);
    page.show();
    QCoreApplication::processEvents();
    ASSERT_NE(header->strip(), nullptr) << "the header holds no timeline";

    std::set<PageHeader::Layout> seenLayouts;
    for (int width = 1100; width >= header->minimumSizeHint().width(); width -= 20) {
        column->setGeometry(0, 0, width, column->heightForWidth(width));
        QCoreApplication::processEvents();
        seenLayouts.insert(header->controlsLayout());
        QWidget* panel = header->fitSentence()->parentWidget()->parentWidget();
        for (QWidget* control : {static_cast<QWidget*>(header->howMuch()), static_cast<QWidget*>(header->whichAI()),
                                 header->strip(), static_cast<QWidget*>(header->fitSentence())}) {
            ASSERT_TRUE(control->isVisible());
            // What of the control its parents up to the panel leave in sight.
            const QRect whole(control->mapTo(panel, QPoint(0, 0)), control->size());
            QRect seen = whole.intersected(panel->rect());
            for (QWidget* inside = control->parentWidget(); inside != panel; inside = inside->parentWidget())
                seen = seen.intersected(QRect(inside->mapTo(panel, QPoint(0, 0)), inside->size()));
            EXPECT_TRUE(seen == whole) << "at " << width << " in layout " << static_cast<int>(header->controlsLayout())
                                       << ", " << control->metaObject()->className() << " is cut to "
                                       << seen.height() << " of its " << whole.height() << " points";
        }
        const QRect which(header->whichAI()->mapTo(panel, QPoint(0, 0)), header->whichAI()->size());
        const QRect fit(header->fitSentence()->mapTo(panel, QPoint(0, 0)), header->fitSentence()->size());
        EXPECT_LT(which.bottom(), fit.top()) << "at " << width << " the fit sentence lies over the AI choice";
    }
    EXPECT_EQ(seenLayouts.size(), 4u) << "every layout is tried";
}

// The header makes a new timeline for each conversation it shows: a user on the timeline when
// the next conversation's page arrives stays on the timeline, the new one.
TEST_F(PageWindowTest, TheKeyboardStaysOnTheTimelineWhenTheNextConversationBringsItsOwn)
{
    const TimelineFactoryReset reset;
    useRealTimelines();
    openLargest();
    ASSERT_TRUE(model->timeline());
    const std::optional<std::string> largest = model->selectedID();
    std::optional<std::string> other;
    for (const Conversation& conversation : model->conversations())
        if (conversation.id != largest && conversation.messageCount > 50)
            other = conversation.id;
    ASSERT_TRUE(other);

    QWidget page;
    PageChrome chrome;
    auto* header = new PageHeader(*model, chrome, {}, &page);
    page.resize(1200, 800);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QPointer<QWidget> before = header->strip();
    ASSERT_NE(before, nullptr);
    before->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), before.data());

    model->select(*other);
    home.settle();
    QCoreApplication::processEvents();
    ASSERT_NE(header->strip(), nullptr);
    EXPECT_NE(header->strip(), before.data()) << "the header made the next conversation's timeline";
    EXPECT_EQ(QApplication::focusWidget(), header->strip()) << "the keyboard left the timeline";
}

// The conversation list's scroll bar is drawn in the kit's colours of the window's scheme:
// its thumb shows on the sidebar's paper without glaring from it.
TEST_F(PageWindowTest, TheListsScrollBarSitsQuietlyOnTheSidebarInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        Sidebar sidebar(*model);
        setWindowColorScheme(&sidebar, scheme);
        QPalette palette = sidebar.palette();
        palette.setColor(QPalette::Window, Color::sidebarBackground().resolved(scheme));
        palette.setColor(QPalette::Base, Color::panelBackground().resolved(scheme));
        palette.setColor(QPalette::Button, Color::panelBackground().resolved(scheme));
        palette.setColor(QPalette::Text, Color::textPrimary().resolved(scheme));
        sidebar.setPalette(palette);
        sidebar.resize(300, 360);
        sidebar.show();
        QCoreApplication::processEvents();
        QScrollBar* bar = sidebar.list()->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible()) << "the list should be longer than the sidebar";
        const QImage picture = sidebar.grab(QRect(bar->mapTo(&sidebar, QPoint(0, 0)), bar->size())).toImage();
        const QColor paper = Color::sidebarBackground().resolved(scheme);
        double strongest = 1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                strongest = std::max(strongest, test::contrastRatio(picture.pixelColor(x, y), paper));
        const char* name = scheme == ColorScheme::dark ? "dark" : "light";
        EXPECT_LE(strongest, 4.5) << name << ": the bar glares at " << strongest << ":1";
        EXPECT_GE(strongest, 1.5) << name << ": the thumb does not show (" << strongest << ":1)";
    }
}

// The sparse-history card is inset from the list's edges from its first showing on, and
// stays inset whenever the list lays its rows out again.
TEST_F(PageWindowTest, TheSparseHistoryCardIsInsetFromTheListsEdgesAtEveryLayout)
{
    model->setListCompleteness(Completeness::sparse(Completeness::SparseReason::staleNewest));
    Sidebar sidebar(*model);
    sidebar.resize(300, 600);
    sidebar.show();
    QCoreApplication::processEvents();
    auto* card = sidebar.findChild<SparseBanner*>();
    ASSERT_NE(card, nullptr);
    const auto inset = [&](const char* when) {
        const QRect row = sidebar.list()->visualRect(sidebar.list()->model()->index(0, 0));
        const QRect placed = card->geometry();
        EXPECT_EQ(placed.left() - row.left(), 8) << when;
        EXPECT_EQ(row.right() - placed.right(), 8) << when;
        EXPECT_GE(placed.top() - row.top(), 6) << when;
    };
    inset("first shown");
    sidebar.list()->doItemsLayout();
    QCoreApplication::processEvents();
    inset("after the list laid its rows out again");
    sidebar.resize(280, 600);
    QCoreApplication::processEvents();
    inset("after a resize");
}

// A search without hits says so across the whole list: when the sidebar was sized while
// hidden, and whenever the list's viewport changes size without the sidebar (its scroll bar
// coming or going).
TEST_F(PageWindowTest, NoResultsFillsTheListWhateverSizedItLast)
{
    Sidebar sidebar(*model);
    home.advance(milliseconds(0));
    sidebar.searchField()->setText(QStringLiteral("zzqxv"));
    home.advance(milliseconds(200), milliseconds(200));
    ASSERT_TRUE(sidebar.rows()->hits().empty());
    sidebar.resize(300, 600);
    sidebar.show();
    QCoreApplication::processEvents();
    auto* words = sidebar.findChild<QLabel*>(QStringLiteral("noResults"));
    ASSERT_NE(words, nullptr);
    ASSERT_TRUE(words->isVisible());
    const auto fills = [&](const char* when) {
        const QRect list = sidebar.list()->viewport()->rect();
        EXPECT_EQ(words->geometry(), list.adjusted(16, 0, -16, 0))
            << when << ": placed at " << words->x() << "," << words->y() << " " << words->width() << "x"
            << words->height() << " in " << list.width() << "x" << list.height();
    };
    fills("first shown");
    sidebar.list()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QCoreApplication::processEvents();
    fills("with a scroll bar");
}

// A message-search excerpt draws its emoji in colour, as the reading page does, in the one row
// the sidebar and Quick Copy share: "Dinner 😋" shows the face's yellow, not a grey outline.
TEST_F(PageWindowTest, AnExcerptDrawsItsEmojiInColour)
{
    ASSERT_TRUE(ColourEmoji::installed()) << "the colour emoji font is a dependency of the package";
    home.advance(milliseconds(0));
    ASSERT_NE(model->contentIndex(), nullptr);
    ConversationRow row(*model);
    const std::optional<std::string> query("dinner");
    const Conversation* found = nullptr;
    for (const Conversation& conversation : model->conversations()) {
        const auto excerpt = row.snippet(conversation, query);
        if (excerpt && excerpt->text.find("\U0001F60B") != std::string::npos) {
            found = &conversation;
            break;
        }
    }
    ASSERT_NE(found, nullptr) << "the generated home has a \"Dinner \U0001F60B\" to find";
    QImage picture(360, ConversationRow::height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Color::sidebarBackground().resolved(ColorScheme::light));
    {
        QPainter painter(&picture);
        row.paint(painter, QRectF(picture.rect()), *found, query, ColorScheme::light);
    }
    // The face's yellow, far from every ink of the row's text and its copper highlight.
    int yellow = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y).toHsv();
            yellow += colour.hue() >= 38 && colour.hue() <= 60 && colour.saturationF() > 0.6 && colour.valueF() > 0.85;
        }
    EXPECT_GE(yellow, 10) << "the excerpt's \U0001F60B has " << yellow << " yellow pixels";
}

// The sidebar's search field is rounded as the kit's other controls are, its edge showing on
// the sidebar at 3:1 or more, in either scheme.
TEST_F(PageWindowTest, TheSearchFieldIsRoundedAndItsEdgeShowsInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        Sidebar sidebar(*model);
        test::giveScheme(sidebar, scheme);
        sidebar.resize(300, 600);
        sidebar.show();
        QCoreApplication::processEvents();
        QLineEdit* field = sidebar.searchField();
        const QRect at(field->mapTo(&sidebar, QPoint(0, 0)), field->size());
        const QImage picture = sidebar.grab(at.adjusted(-4, -4, 4, 4)).toImage();
        const QColor paper = Color::sidebarBackground().resolved(scheme);
        const auto same = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
                   std::abs(a.blue() - b.blue()) <= 3;
        };
        // The field's corner pixel lies outside its rounded corner: the sidebar's paper.
        EXPECT_TRUE(same(picture.pixelColor(4 + 1, 4 + 1), paper))
            << "square corner: " << picture.pixelColor(5, 5).name().toStdString();
        // Its top edge, half way along.
        double edge = 1;
        for (int y = 0; y < 10; ++y)
            edge = std::max(edge, test::contrastRatio(picture.pixelColor(picture.width() / 2, y), paper));
        EXPECT_GE(edge, 3.0) << "the field's edge shows at " << edge << ":1";
    }
}

// "No Results" reads on the sidebar's paper in either scheme, the window's scheme differing
// from the desktop's as a theme setting makes it.
TEST_F(PageWindowTest, NoResultsReadsOnTheSidebarInEitherScheme)
{
    const QPalette before = QApplication::palette();
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        // The desktop in the other scheme, its palette the application's, as the shell sets it.
        const ColorScheme desktop = scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        setSystemColorScheme(desktop);
        QPalette application = before;
        application.setColor(QPalette::Window, Color::windowBackground().resolved(desktop));
        application.setColor(QPalette::WindowText, Color::textPrimary().resolved(desktop));
        application.setColor(QPalette::Text, Color::textPrimary().resolved(desktop));
        QApplication::setPalette(application);
        Sidebar sidebar(*model);
        home.advance(milliseconds(0));
        sidebar.searchField()->setText(QStringLiteral("zzqxv"));
        home.advance(milliseconds(200), milliseconds(200));
        sidebar.resize(300, 600);
        sidebar.show();
        QCoreApplication::processEvents();
        // The window's scheme given once the words show, as a theme chosen in Settings is.
        test::giveScheme(sidebar, scheme);
        QCoreApplication::processEvents();
        auto* words = sidebar.findChild<QLabel*>(QStringLiteral("noResults"));
        ASSERT_NE(words, nullptr);
        ASSERT_TRUE(words->isVisible());
        const QImage picture = sidebar.grab(QRect(words->mapTo(&sidebar, QPoint(0, 0)), words->size())).toImage();
        const double contrast = test::inkContrast(picture);
        EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ": \"No Results\" reads at "
                                 << contrast << ":1";
    }
    QApplication::setPalette(before);
    setSystemColorScheme(std::nullopt);
}

// Collapsing the header leaves the keyboard on the folded line, and unfolding it on the
// collapse button.
TEST_F(PageWindowTest, FoldingAndUnfoldingTheHeaderKeepsTheKeyboardInIt)
{
    openLargest();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    PageChrome chrome;
    auto* header = new PageHeader(*model, chrome, {}, &window);
    column->addWidget(header);
    // Where the page goes on after the header.
    auto* after = new QLineEdit(&window);
    column->addWidget(after);
    column->addStretch(1);
    window.resize(900, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    header->collapseButton()->setFocus(Qt::TabFocusReason);
    header->collapseButton()->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(chrome.compact());
    EXPECT_EQ(QApplication::focusWidget(), header->compactLine()) << "Collapse leaves the keyboard on the folded line";
    header->compactLine()->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(chrome.compact());
    EXPECT_EQ(QApplication::focusWidget(), header->collapseButton()) << "the line unfolds to the collapse button";

    // From there Tab goes through the choices in reading order, and only then on to the page.
    std::vector<QWidget*> reached;
    for (int press = 0; press < 40; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr || now == after || !header->isAncestorOf(now) || now == header->collapseButton())
            break;
        reached.push_back(now);
    }
    EXPECT_EQ(QApplication::focusWidget(), after) << "Tab leaves the header once through it";
    const auto firstIn = [&](const QWidget* part) {
        return std::find_if(reached.begin(), reached.end(), [part](QWidget* each) { return part->isAncestorOf(each); }) -
               reached.begin();
    };
    const auto count = static_cast<long>(reached.size());
    ASSERT_FALSE(reached.empty()) << "Tab from Collapse left the header at once";
    EXPECT_TRUE(header->howMuch()->isAncestorOf(reached.front())) << "How much comes first after Collapse";
    EXPECT_LT(firstIn(header->howMuch()), firstIn(header->whichAI()));
    EXPECT_LT(firstIn(header->whichAI()), count) << "Which AI is reached by Tab";
    EXPECT_LT(firstIn(header->whichAI()), firstIn(header->fitSentence()));
    EXPECT_LT(firstIn(header->fitSentence()), count) << "the fit sentence's controls are reached by Tab";
}
