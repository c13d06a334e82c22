/*
 * Runs a whole TranscriptDetail on the fixture's model, settings, scheduler and pools. The page is
 * built with hooks that write into the fixture's fields, a conversation is selected and its work
 * settled, and the test then changes the page and looks at geometry, pixels, focus or what the
 * hooks recorded. Slots put plain widgets where the header, action bar, find bar, inspector and
 * notice card go. The order matters: a look taken before the work has settled and the events are
 * processed sees the page as it was before.
 */
#include "app/reading/TranscriptDetail.h"

#include "app/intents/AppModelIntents.h"
#include "app/intents/IntentRunner.h"
#include "app/platform/Pools.h"

#include "app/reading/TranscriptTextView.h"
#include "app/reading/TranscriptView.h"
#include "app/reading/EdgeFade.h"
#include "app/readingcore/ReadingDocument.h"
#include "app/style/Color.h"
#include "app/style/EntranceEffect.h"
#include "app/style/Motion.h"
#include "app/support/AnimationClock.h"
#include "app/support/AppTestSupport.h"
#include "app/support/EventsUntil.h"
#include "app/support/ShownScreen.h"
#include "app/support/ShownText.h"
#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPalette>
#include <QTest>
#include <QTextLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <variant>

namespace ostrel {
namespace {

// A page made by page() is a local of its test, so it is gone before the fixture's fields and the
// model under them. The hooks depend on that: they hold this, and the page holds references to the
// model and to the services of home.
class TranscriptDetailTest : public test::ReadyModelTest {
protected:
    // Without a runner the documents are built on home's pools, so home.settle() brings them in. A
    // test that counts builds or holds them back passes its own runner, and one that needs a
    // widget in a part of the page passes it in places.
    std::unique_ptr<TranscriptDetail> page(TranscriptMode mode, TranscriptDetail::Slots places = {},
                                           std::optional<ReadingDocumentStore::Runner> runner = std::nullopt)
    {
        // The mode is stored before the page is made, since the page takes it from the settings
        // and not from an argument. A test that makes two pages with two modes leaves the second
        // mode in the settings.
        home.settings.setString(transcriptModeKey, rawValue(mode));
        TranscriptDetail::Hooks hooks;
        hooks.findIsOpen = [this] { return findOpen; };
        hooks.openFind = [this] { findOpen = true; };
        hooks.closeFind = [this] { findOpen = false; };
        hooks.timelineExpanded = [this] { return timelineExpanded; };
        hooks.toggleTimeline = [this] { timelineExpanded = !timelineExpanded; };
        hooks.raiseSearchRequest = [this] { ++searchRequests; };
        hooks.resetChrome = [this] { ++chromeResets; };
        hooks.scrolled = [this](double offset, bool) { chromeScrolls.push_back(offset); };
        // A call without a card keeps the last one known, while the body is replaced even by null.
        // So a test can go on measuring the card when the page has, for the moment, nothing on it.
        hooks.pageCard = [this](QWidget* card, QWidget* body) {
            if (card != nullptr)
                pageCard = card;
            pageBody = body;
        };
        auto detail = std::make_unique<TranscriptDetail>(
            *model,
            TranscriptDetail::Services{home.scheduler, runner ? *runner : ReadingDocumentStore::pooled(home.pools),
                                       &home.clipboard},
            std::move(places), std::move(hooks));
        // The page gets a size and is shown, because Qt lays out and paints only widgets that are
        // visible: widths, grabs and isVisible() would say nothing of use otherwise. Tests that
        // need another width resize it afterwards.
        detail->resize(900, 700);
        detail->show();
        return detail;
    }

    // Selects the first conversation and lets the work this starts come to rest. Some tests call
    // it before page(), so that the page finds a finished transcript when it is made, and some
    // after it, so that the page sees the transcript arrive.
    void open()
    {
        model->select(model->conversations().front().id);
        home.settle();
    }

    // These fields stand in for the window around the page. The page asks for them and changes
    // them through its hooks only, so a test can set one directly, as if the window had done it,
    // or read what the page asked for.
    bool findOpen = false;
    bool timelineExpanded = false;
    int chromeResets = 0;
    std::vector<double> chromeScrolls;  // what the page header was told of the scrolling
    int searchRequests = 0;
    // QPointer and not a plain pointer: the page may delete its card or body and make another, and
    // the pointer then turns null instead of dangling.
    QPointer<QWidget> pageCard;
    QPointer<QWidget> pageBody;
};

TEST_F(TranscriptDetailTest, ShowsTheRawTextAtOnceAndTheReadingPageOnceBuilt)
{
    // Both pages follow one model, so a single open() serves the two. Each has its mode from the
    // moment it was made: the raw page keeps the raw text although the setting says reading by the
    // time the conversation opens.
    const auto raw = page(TranscriptMode::raw);
    const auto reading = page(TranscriptMode::reading);
    open();
    ASSERT_NE(raw->transcriptView(), nullptr);
    // The pointers are compared, not the words: the raw page shows the model's own transcript
    // object, and the reading page the very document its store published, whose source is that
    // same transcript.
    EXPECT_EQ(raw->transcriptView()->surface()->text(), model->coloredTranscript());
    ASSERT_NE(reading->transcriptView(), nullptr);
    ASSERT_TRUE(reading->reading().document());
    EXPECT_EQ(reading->transcriptView()->surface()->text(), reading->reading().document());
    EXPECT_EQ(reading->reading().document()->source(), model->coloredTranscript());
}

TEST_F(TranscriptDetailTest, ALongTextIsIndexedWhereThePageBuildsItsDocumentsNotOnQtsPool)
{
    // Qt's own pool carries the painting's helper threads: a long index there keeps a paint
    // waiting, so the page hands its view the runner its documents are built on.
    int jobs = 0;
    ReadingDocumentStore::Runner counting = ReadingDocumentStore::pooled(home.pools);
    // The old function is copied into inner before the new one takes its place. Were it captured
    // by reference, the wrapper would call itself without end. Only the background half is
    // wrapped, so handing a result back is not counted as a job.
    counting.background = [&jobs, inner = counting.background](std::function<void()> job) {
        ++jobs;
        inner(std::move(job));
    };
    const auto detail = page(TranscriptMode::raw, {}, counting);
    open();
    ASSERT_NE(detail->transcriptView(), nullptr);
    TranscriptTextView* view = detail->transcriptView()->surface();
    U16String lines;
    // One line at a time until the text is longer than indexInlineUnits, the length up to which
    // the view indexes on the spot. The loop follows the constant, so a change of the limit needs
    // no new text here.
    while (static_cast<int64_t>(lines.size()) <= TranscriptTextView::indexInlineUnits)
        lines += u"9:41 Ann: a line of a long conversation\n";
    const auto text = test::shownText(TranscriptMode::raw, lines);
    // Opening the conversation may have used the runner already, so the count is taken just before
    // the text is set, and exactly one more job is expected.
    const int before = jobs;
    view->setText(text, QStringLiteral("long|all"));
    // Asked before home.settle(): the index was handed to the runner and its result is not in yet.
    // Once settled, the view holds the long text itself.
    EXPECT_TRUE(view->isIndexing());
    EXPECT_EQ(jobs, before + 1);
    home.settle();
    EXPECT_EQ(view->text(), text);
}

TEST_F(TranscriptDetailTest, TheTranscriptCardFillsTheColumnUpToItsWidth)
{
    const auto detail = page(TranscriptMode::raw);
    open();
    QCoreApplication::processEvents();
    ASSERT_NE(detail->transcriptView(), nullptr);
    const QWidget* view = detail->transcriptView();
    EXPECT_TRUE(view->isVisible());
    // The card may be 780 wide and the transcript view in it up to 24 narrower, so 756 is the
    // least that passes in a page 900 wide. At 600 the page's own margins of 24 on each side come
    // off too: 600 - 48 - 24 = 528.
    EXPECT_GE(view->width(), 780 - 24) << "the card is squeezed";
    EXPECT_GE(view->height(), 500);
    detail->resize(600, 700);
    QCoreApplication::processEvents();
    EXPECT_GE(view->width(), 600 - 2 * 24 - 24) << "a narrow column still holds the card";
}

// On a wide screen the card grows past its usual 780 points, and its lines with it, to a
// measure still comfortable to read (no wider than 760 points); the usual window keeps both.
TEST_F(TranscriptDetailTest, OnAWideScreenTheCardAndItsLinesGrowToAComfortableMeasure)
{
    const auto detail = page(TranscriptMode::reading);
    open();
    QCoreApplication::processEvents();
    ASSERT_NE(detail->transcriptView(), nullptr);
    auto* text = detail->transcriptView()->findChild<TranscriptTextView*>();
    ASSERT_NE(text, nullptr);
    // QTextLine::width() is the room the layout gave the line, not the length of the words in it.
    // The widest of them is therefore the measure itself, whatever the conversation says. The
    // callback returns true to go on to the next paragraph on screen.
    const auto widestLine = [text] {
        double widest = 0;
        text->eachShownParagraph(0, text->viewport()->height(), [&](UnitRange, const QTextLayout& layout, QPointF) {
            for (int i = 0; i < layout.lineCount(); ++i)
                widest = std::max(widest, layout.lineAt(i).width());
            return true;
        });
        return widest;
    };
    struct Case {
        int width;
        int cardAtLeast;
        int cardAtMost;
        double measureAtLeast;
        double measureAtMost;
    };
    // At 850 the card is exactly 780 and the lines exactly 680, the usual pair. At 2200 both grow
    // but stop early: the card somewhere from 900 to 960, the lines from 740 to 760, far from
    // filling the window.
    for (const Case c : {Case{850, 780, 780, 680, 680}, Case{2200, 900, 960, 740, 760}}) {
        detail->resize(c.width, 900);
        // Events first, so that the resize reaches the layout, then the work that the new width
        // may have started, then events again for what that work changed. Measuring sooner could
        // read the lines of the width before.
        QCoreApplication::processEvents();
        home.settle();
        QCoreApplication::processEvents();
        ASSERT_FALSE(pageCard.isNull());
        EXPECT_GE(pageCard->width(), c.cardAtLeast) << c.width;
        EXPECT_LE(pageCard->width(), c.cardAtMost) << c.width;
        const double measure = widestLine();
        EXPECT_GE(measure, c.measureAtLeast) << c.width;
        EXPECT_LE(measure, c.measureAtMost) << c.width;
    }
}

TEST_F(TranscriptDetailTest, ALoadedPageHandsOnTheCardTheCopyEffectLiftsItsSnapshotFrom)
{
    const auto detail = page(TranscriptMode::raw);
    open();
    QCoreApplication::processEvents();
    ASSERT_FALSE(pageCard.isNull());
    ASSERT_NE(detail->transcriptView(), nullptr);
    // The hook's card must hold the transcript the page shows now, as a snapshot of it is a
    // picture of the text only then. The body has the card's size as well, so the two can be laid
    // over each other without a shift.
    EXPECT_TRUE(pageCard->isAncestorOf(detail->transcriptView()));
    ASSERT_FALSE(pageBody.isNull());
    EXPECT_EQ(pageBody->size(), pageCard->size()) << "the page fills its card";
    EXPECT_GE(pageCard->width(), 780 - 24);
}

// The action bar stands in a band of its own at the card's foot, as tall as it is: the text
// ends above it and the Redact button stands above it, so the bar (drawn here solid over its
// whole rectangle, as a capsule filling a narrow bar is) covers neither, and it grows upwards.
TEST_F(TranscriptDetailTest, TheActionBarCoversNeitherTheTextNorTheRedactButton)
{
    // A colour that neither the paper nor the buttons use, so that a pixel of exactly this value
    // in the grab can only have come from the bar. The background is filled automatically, which
    // makes the bar solid out to its corners.
    const QColor barColour(255, 0, 255);
    QPointer<QWidget> bar;
    TranscriptDetail::Slots places;
    places.actionBar = [&](QWidget* parent) -> QWidget* {
        bar = new QWidget(parent);
        QPalette colours = bar->palette();
        colours.setColor(QPalette::Window, barColour);
        bar->setPalette(colours);
        bar->setAutoFillBackground(true);
        bar->setMinimumHeight(84);  // the real bar's capsule with its shadow's room
        return bar;
    };
    const auto detail = page(TranscriptMode::raw, std::move(places));
    open();
    // The text can be indexed in the background, so one settle is not enough to count on. The
    // lambda settles again on each turn and asks for a view, a text in it and a finished index
    // before anything is selected.
    ASSERT_TRUE(test::processEventsUntil([&] {
        home.settle();
        const TranscriptView* view = detail->transcriptView();
        return view != nullptr && view->surface()->text() != nullptr && !view->surface()->isIndexing();
    }));
    ASSERT_FALSE(bar.isNull());
    ASSERT_FALSE(pageCard.isNull());
    TranscriptView* view = detail->transcriptView();
    TranscriptTextView* surface = view->surface();
    ASSERT_TRUE(model->renderedResult() && !model->renderedResult()->spans().empty());
    // The selection must lie in the body of a message, because other text offers no Redact button.
    // The first span's outputBody gives such a range, and with at least two units in it the
    // selection is not empty.
    const auto body = model->renderedResult()->spans().front().outputBody;
    ASSERT_GE(body.length, 2);
    surface->setSelection({body.location, body.length});
    // The button fades in after the selection. The grab below compares pixels and needs it at full
    // opacity, with nothing of what lies under it shining through.
    ASSERT_TRUE(test::processEventsUntil([&] { return view->controlOpacity(FloatingControl::redact) >= 1; }));

    // Run once for each height of the bar. The events are processed at its start, so that a
    // changed minimum height has reached the layout before the rectangles are read.
    const auto check = [&](const char* state) {
        SCOPED_TRACE(state);
        QApplication::processEvents();
        EXPECT_EQ(bar->parentWidget(), pageCard.data()) << "on the card, not below it";
        // QRect::bottom() is the last row inside the rectangle, so the first row below the bar is
        // one more. That row lies 16 above the card's height, and this must hold for both heights:
        // a taller bar moves its top and not its foot.
        EXPECT_EQ(bar->geometry().bottom() + 1, pageCard->height() - 16) << "16 points above the card's foot";
        const QRect text(surface->mapTo(pageCard, QPoint(0, 0)), surface->size());
        EXPECT_LT(text.bottom(), bar->geometry().top()) << "the text runs on under the bar";
        const QImage drawn = pageCard->grab().toImage();
        // Any button serves as the start value, so that the pointer is never null. The loop then
        // takes a visible one whose text begins with Redact, and the visibility check below fails
        // if there was none and the first button is hidden.
        auto* redact = view->findChildren<QPushButton*>().front();
        for (QPushButton* button : view->findChildren<QPushButton*>())
            if (button->isVisible() && button->text().startsWith(QStringLiteral("Redact")))
                redact = button;
        const QRect button(redact->mapTo(pageCard, QPoint(0, 0)), redact->size());
        ASSERT_TRUE(redact->isVisible());
        // The card was drawn as a whole, with the bar and the button in their real stacking order.
        // A pixel inside the button's rectangle that has the bar's colour is one where the bar
        // lies on top, and a single one is too many.
        int covered = 0;
        for (int y = button.top(); y <= button.bottom(); ++y)
            for (int x = button.left(); x <= button.right(); ++x)
                if (drawn.pixelColor(x, y) == barColour)
                    ++covered;
        EXPECT_EQ(covered, 0) << "pixels of the Redact button under the bar";
    };
    check("at rest");
    // Nothing else is told of the new height. The card's layout alone has to give the bar its 120,
    // end the text higher up and lift the Redact button with it, which the second check measures.
    bar->setMinimumHeight(120);  // a hint line comes above the buttons
    check("with a hint line");
    EXPECT_EQ(bar->height(), 120);
}

// The transcript's scroll bar is the kit's thin one, quiet on the page in either scheme, and
// it stands at the trailing edge of the transcript's column (beside the inspector when that
// shows), not at the edge of a card centred far from it on a wide window. Moving it scrolls
// the text, as the reader's own move.
TEST_F(TranscriptDetailTest, TheScrollBarIsTheKitsThinOneAtTheColumnsEdgeInEitherScheme)
{
    // Four pages, one for each pairing of inspector and scheme. The setting is written before the
    // page is made, so the page comes up with the inspector already beside it or without it.
    for (const bool inspector : {false, true})
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            SCOPED_TRACE(testing::Message() << (scheme == ColorScheme::dark ? "dark" : "light")
                                            << (inspector ? ", inspector shown" : ""));
            home.settings.setBoolean(showInspectorKey, inspector);
            TranscriptDetail::Slots places;
            QPointer<QWidget> column;
            // The assignment's value is the pointer just stored, so one statement both makes the
            // widget and remembers it. When the inspector is hidden the slot is not used and
            // column stays null, which is checked below.
            places.inspector = [&column](QWidget* parent) { return column = new QWidget(parent); };
            const auto detail = page(TranscriptMode::raw, std::move(places));
            test::giveScheme(*detail, scheme);
            detail->resize(1400, 700);
            open();
            TranscriptTextView* text = detail->transcriptView()->surface();
            ASSERT_TRUE(test::processEventsUntil([&] {
                home.settle();
                return text->text() != nullptr && !text->isIndexing() && text->verticalScrollBar()->maximum() > 300;
            })) << "the conversation is too short to scroll";
            // The text view is a scroll area with a bar of its own, which keeps the range and the
            // value but must not show. Counting the visible vertical bars of the page proves that
            // the kit's bar replaces it instead of standing beside it.
            std::vector<QScrollBar*> shown;
            for (QScrollBar* bar : detail->findChildren<QScrollBar*>())
                if (bar->isVisible() && bar->orientation() == Qt::Vertical)
                    shown.push_back(bar);
            ASSERT_EQ(shown.size(), 1u) << "one scroll bar for the transcript";
            QScrollBar* bar = shown.front();
            const QRect where(bar->mapTo(detail.get(), QPoint(0, 0)), bar->size());
            ASSERT_EQ(column.isNull(), !inspector);
            // The trailing edge is where the inspector begins, or the page's full width without
            // it. In a page 1400 wide the bar's last column must then lie from 1388 to 1400.
            const int edge = inspector ? column->mapTo(detail.get(), QPoint(0, 0)).x() : detail->width();
            EXPECT_LE(where.width(), 10) << "a thin bar";
            EXPECT_GE(where.right(), edge - 12) << "at the column's edge, " << edge;
            EXPECT_LE(where.right(), edge);
            const QImage picture = detail->grab(where).toImage();
            const QColor paper = Color::windowBackground().resolved(scheme);
            // A contrast ratio is 1 for two equal colours and cannot be less, so 1 is the start
            // for the largest. The strongest pixel is the thumb's: at 1.8 or more it can be seen
            // on the paper, at 4.5 or less it stays quiet.
            double strongest = 1;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    strongest = std::max(strongest, test::contrastRatio(picture.pixelColor(x, y), paper));
            EXPECT_LE(strongest, 4.5) << "the bar glares at " << strongest << ":1";
            EXPECT_GE(strongest, 1.8) << "the thumb hardly shows (" << strongest << ":1)";
            int moves = 0;
            // QAbstractSlider sends actionTriggered for a user's action and for triggerAction(),
            // not for setValue(). The signal is watched on the text's hidden bar while the action
            // is made on the visible one, so a count above zero shows that the action itself was
            // passed on.
            const QMetaObject::Connection counting =
                QObject::connect(text->verticalScrollBar(), &QAbstractSlider::actionTriggered, [&] { ++moves; });
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QCoreApplication::processEvents();
            EXPECT_EQ(text->verticalScrollBar()->value(), bar->value());
            EXPECT_GT(text->verticalScrollBar()->value(), 0) << "the text follows the bar";
            EXPECT_GT(moves, 0) << "as the reader's own move";
            QObject::disconnect(counting);
            // Now the other way round: the text's bar is set and the visible one must follow. Both
            // directions are needed, since keys and the wheel move the text without touching the
            // visible bar.
            text->verticalScrollBar()->setValue(0);
            QCoreApplication::processEvents();
            EXPECT_EQ(bar->value(), 0) << "and the bar the text";
        }
}

TEST_F(TranscriptDetailTest, TheToolbarTogglesFindRawTextAndTheInspector)
{
    const auto detail = page(TranscriptMode::reading);
    open();
    QCoreApplication::processEvents();
    PageToolbar* toolbar = detail->toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(toolbar->rawButton()->toolTip(), PageToolbar::rawHelp(false));
    EXPECT_TRUE(PageToolbar::rawHelp(false).startsWith("Show the exact text that gets copied (")) << PageToolbar::rawHelp(false).toStdString();

    // The button works through the hooks alone: the first click finds findOpen false and calls
    // openFind, the second finds it true and calls closeFind. No find bar is needed for that.
    toolbar->findButton()->click();
    EXPECT_TRUE(findOpen);
    detail->toolbar()->findButton()->click();
    EXPECT_FALSE(findOpen) << "the Find button toggles the bar";

    // The toolbar is asked for again after each change and not kept in the local pointer, so these
    // steps hold whether or not the page keeps the same one.
    detail->toolbar()->rawButton()->click();
    EXPECT_EQ(detail->mode(), TranscriptMode::raw);
    ASSERT_NE(detail->toolbar(), nullptr);
    EXPECT_TRUE(detail->toolbar()->rawButton()->isChecked());
    EXPECT_EQ(detail->toolbar()->rawButton()->toolTip(), PageToolbar::rawHelp(true));
    detail->toolbar()->rawButton()->click();
    EXPECT_EQ(detail->mode(), TranscriptMode::reading);

    // The tooltip changes with the state, but the accessible name stays Inspector: a screen reader
    // says the state separately, and a name that changed with it would say it twice.
    detail->toolbar()->inspectorButton()->click();
    ASSERT_NE(detail->toolbar(), nullptr);
    EXPECT_EQ(detail->toolbar()->inspectorButton()->toolTip(), PageToolbar::inspectorHelp(true));
    EXPECT_EQ(detail->toolbar()->inspectorButton()->accessibleName(), "Inspector");
}

// While the inspector shows, its button is drawn on, as Raw Text is while the raw text shows,
// in either scheme; it reads as on to a screen reader too.
TEST_F(TranscriptDetailTest, TheInspectorButtonIsDrawnOnWhileTheInspectorShows)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        // The setting outlives each page of the loop, so it is cleared here to make both schemes
        // begin with the inspector closed.
        home.settings.setBoolean(showInspectorKey, false);
        TranscriptDetail::Slots places;
        places.inspector = [](QWidget* parent) { return new QWidget(parent); };
        const auto detail = page(TranscriptMode::reading, std::move(places));
        test::giveScheme(*detail, scheme);
        open();
        // Events are processed before the grab, so that the picture has the new state. The button
        // is fetched again each time, as opening the inspector makes the page again.
        const auto drawn = [&] {
            QCoreApplication::processEvents();
            QToolButton* button = detail->toolbar()->inspectorButton();
            return button->grab().toImage();
        };
        // The picture of the closed state is taken from the same page and scheme as the open one,
        // so the two can differ by the button's state alone. It serves again at the end, where the
        // button must be back to it pixel for pixel.
        const QImage off = drawn();
        detail->setShowInspector(true);
        const QImage on = drawn();
        EXPECT_NE(on, off) << "the button looks the same with the inspector open";
        EXPECT_TRUE(detail->toolbar()->inspectorButton()->isChecked());
        // This is the interface Qt gives to assistive technology. A button that only looked
        // pressed would pass the comparison of the pictures and fail here.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(detail->toolbar()->inspectorButton());
        ASSERT_NE(spoken, nullptr);
        EXPECT_TRUE(spoken->state().checked);
        detail->setShowInspector(false);
        EXPECT_EQ(drawn(), off) << "and off again once it closes";
        EXPECT_FALSE(detail->toolbar()->inspectorButton()->isChecked());
    }
}

TEST_F(TranscriptDetailTest, NoConversationPageNoToolbar)
{
    const auto detail = page(TranscriptMode::reading);
    model->select(std::nullopt);
    home.settle();
    QCoreApplication::processEvents();
    // Without a selection the page may have no toolbar at all or keep a hidden one. Either is
    // right, so the null case is allowed first and isVisible() is asked only of a toolbar that
    // exists.
    EXPECT_TRUE(detail->toolbar() == nullptr || !detail->toolbar()->isVisible());
}

TEST_F(TranscriptDetailTest, ABusySpinnerShowsOnlyAfterAWaitAndGoesWithTheWork)
{
    const auto detail = page(TranscriptMode::raw);
    open();
    QCoreApplication::processEvents();
    // The spinner has no accessor, so it is found by the name a screen reader hears. It exists
    // from the start and is merely hidden, which is why the one pointer can be used through the
    // whole test.
    const auto busySpinner = [&]() -> QWidget* {
        for (QWidget* child : detail->findChildren<QWidget*>())
            if (child->accessibleName() == QStringLiteral("Updating the transcript"))
                return child;
        return nullptr;
    };
    QWidget* spinner = busySpinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->isVisible());

    model->setIsPreparingFile(true);
    // The scheduler's time moves only when the test moves it. After half the delay the spinner
    // must still be hidden; a whole delay more makes one and a half, and the wait is over.
    home.scheduler.advance(TranscriptDetail::spinnerDelay / 2);
    EXPECT_FALSE(spinner->isVisible()) << "a quick piece of work flashes nothing";
    home.scheduler.advance(TranscriptDetail::spinnerDelay);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_GT(spinner->y(), 150) << "below the floating header";

    model->setIsPreparingFile(false);
    EXPECT_FALSE(spinner->isVisible());
    // The work ends before the delay has passed, so the wait that began must end with it. Moving
    // on by twice the delay would bring out a wait left running.
    model->setIsPreparingFile(true);
    model->setIsPreparingFile(false);
    home.scheduler.advance(TranscriptDetail::spinnerDelay * 2);
    EXPECT_FALSE(spinner->isVisible()) << "work that ended before the wait shows nothing";
}

TEST_F(TranscriptDetailTest, TheFloatingHeaderTakesTheHeightOfWhatItHolds)
{
    // A header whose second row comes later, as the timeline comes once a conversation is read.
    QPointer<QWidget> header;
    QPointer<QWidget> later;
    TranscriptDetail::Slots places;
    // The later row is hidden when the header is made, and a box layout gives a hidden widget no
    // room. The header therefore begins at 40 and needs 40 + 60 = 100 once the row shows.
    places.header = [&header, &later](QWidget* parent) {
        header = new QWidget(parent);
        auto* rows = new QVBoxLayout(header);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        auto* first = new QWidget(header);
        first->setFixedHeight(40);
        rows->addWidget(first);
        later = new QWidget(header);
        later->setFixedHeight(60);
        later->hide();
        rows->addWidget(later);
        return header.data();
    };
    const auto detail = page(TranscriptMode::raw, std::move(places));
    open();
    QCoreApplication::processEvents();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->height(), 40);
    // Only the row is shown; the page is not told of it. The new size hint has to travel from the
    // header's layout up to the page, and Qt sends that on as posted events, hence the processing
    // before each look.
    later->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(header->height(), 100) << "the header's new row is cut off";
    later->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(header->height(), 40) << "the header keeps the room of a row it no longer has";
}

TEST_F(TranscriptDetailTest, TheTopFadeFollowsTheHeadersHeightOnASpringOrAtOnceUnderReduceMotion)
{
    // While this clock lives, animations move by what advance() gives them and not by real time,
    // so a value halfway through a spring can be checked without a sleep.
    test::AnimationClock clock;
    open();
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "Reduce Motion" : "motion");
        Motion::setReduceMotion(reduceMotion);
        const auto detail = page(TranscriptMode::raw);
        QCoreApplication::processEvents();
        ASSERT_FALSE(pageCard.isNull());
        // The card has fades at more than one edge and they are of one class. The one at the very
        // top is told apart by its y of 0.
        EdgeFade* top = nullptr;
        for (EdgeFade* fade : pageCard->findChildren<EdgeFade*>())
            if (fade->y() == 0)
                top = fade;
        ASSERT_NE(top, nullptr);
        // The first height is given and the spring run out, so that the change below starts from a
        // settled value. The numbers follow the header: 100 gives 12 more of solid band, 112, and
        // a fade 26 taller than that, 138.
        detail->setHeaderHeight(100, true, false);
        clock.advance(2000);
        EXPECT_DOUBLE_EQ(top->solid(), 112) << "the header's bottom strip is over see-through paper";
        EXPECT_EQ(top->height(), 138);

        detail->setHeaderHeight(200, true, false);
        // For a header of 200 the goal is 212. Under Reduce Motion the value is there before the
        // clock has moved; otherwise the fade still stands at 112, has left it after 60 ms without
        // having arrived, and is at rest after two seconds more.
        if (reduceMotion) {
            EXPECT_DOUBLE_EQ(top->solid(), 212) << "it jumps to the new height";
        } else {
            EXPECT_DOUBLE_EQ(top->solid(), 112) << "it starts from the old height";
            clock.advance(60);
            EXPECT_GT(top->solid(), 114);
            EXPECT_LT(top->solid(), 210);
            clock.advance(2000);
        }
        // A spring comes to rest near its goal, so half a point is allowed here. The widget's
        // height is a whole number and must be exact: 212 + 26 = 238.
        EXPECT_NEAR(top->solid(), 212, 0.5);
        EXPECT_EQ(top->height(), 238);
    }
    // The setting is shared by the whole process. Put back here, it cannot take the motion out of
    // the tests that run after this one.
    Motion::setReduceMotion(false);
}

// A stand-in for the page header that counts the paints it gets.
class PaintCountingHeader final : public QWidget {
public:
    using QWidget::QWidget;
    // Read before and after a scroll: the difference is what the scroll cost. The total says
    // little, since showing and resizing the header paint it too.
    int paints = 0;
    // Changing this does nothing by itself. The caller must call updateGeometry() afterwards, or
    // the layout goes on with the size hint it asked for earlier.
    int tall = 72;
    // As wide as the card lets it be, as the page header is.
    QSize sizeHint() const override { return {4000, tall}; }

protected:
    // Counts and draws nothing, so whatever is under the header shows through, as under a real
    // header that is partly see-through.
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Gathers what a widget was asked to paint.
class PaintedRegion final : public QObject {
public:
    // The watched widget does not own this object, which must be in the same thread. Qt drops an
    // event filter by itself when the filter object is destroyed, so a local one in a loop needs
    // no removing.
    explicit PaintedRegion(QWidget* watched) { watched->installEventFilter(this); }
    QRegion region;

protected:
    // The region of the paint event is added before the widget sees it, and false lets the event
    // go on to the widget. Returning true would swallow the paint, and the widget would never
    // draw.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(TranscriptDetailTest, ScrollingTheTranscriptPaintsTheTextButNotTheHeaderFloatingOverIt)
{
    // Held still, the clock keeps running animations from painting the header in the middle of a
    // count.
    test::AnimationClock clock;
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        SCOPED_TRACE(mode == TranscriptMode::reading ? "reading page" : "raw text");
        QPointer<PaintCountingHeader> header;
        TranscriptDetail::Slots places;
        places.header = [&header](QWidget* parent) {
            header = new PaintCountingHeader(parent);
            return header.data();
        };
        const auto detail = page(mode, std::move(places));
        open();
        ASSERT_TRUE(header);
        ASSERT_NE(detail->transcriptView(), nullptr);
        TranscriptTextView* text = detail->transcriptView()->surface();
        QScrollBar* bar = text->verticalScrollBar();
        // Each header height gets 20 steps of 30, so 600 in all. The position is not reset between
        // the heights: the second begins at 600 and ends at 1200, which is the scrolling room the
        // conversation must have.
        constexpr int steps = 20;
        constexpr int step = 30;
        int at = 0;
        // Folded, then unfolded to a taller header: the text under it follows each height.
        for (const int tall : {72, 130}) {
            SCOPED_TRACE(testing::Message() << "header " << tall << " tall");
            header->tall = tall;
            // Tells the layout that the size hint has changed. The card then gives the header its
            // new height, and setHeaderHeight passes on the height it really has, not the one
            // asked for.
            header->updateGeometry();
            QCoreApplication::processEvents();
            detail->setHeaderHeight(header->height(), true, false);  // as the window's header reports it
            // Lets the spring of the top fade run out. A fade still moving would ask for paints of
            // its own, and these would be taken for the work of the scroll.
            clock.advance(2000);
            QCoreApplication::processEvents();
            ASSERT_EQ(header->height(), tall);
            ASSERT_GE(bar->maximum(), at + steps * step) << "the conversation is too short to scroll";

            // Everything that shows below the header is painted afresh at each step.
            const int headerBottom =
                text->viewport()->mapFromGlobal(header->mapToGlobal(QPoint(0, header->height()))).y();
            // The part of the text view below the header, in the viewport's own coordinates. What
            // the header covers is left out, since the text there may be painted or not without
            // anyone seeing it.
            const QRect seen(0, headerBottom, text->viewport()->width(), text->viewport()->height() - headerBottom);
            // Made only after the layout has settled and the clock has run, so no paint left over
            // from the new height falls into the first step.
            PaintedRegion painted(text->viewport());
            const int before = header->paints;
            for (int i = 1; i <= steps; ++i) {
                // Emptied at each step, because the regions add up: one full paint at the first
                // step would otherwise hide a later step that painted only a strip.
                painted.region = {};
                at += step;
                bar->setValue(at);
                QCoreApplication::processEvents();
                // The whole visible part has to be in what was painted, not just the strip that
                // came in at the edge. Comparing the intersection with seen lets a larger paint
                // pass and a smaller one fail.
                ASSERT_EQ(painted.region.intersected(seen), QRegion(seen)) << "step " << i << " left old text showing";
            }
            EXPECT_EQ(header->paints, before) << "the header was painted again while only the text under it moved";
        }
    }
}

// The paper card paints every pixel of its rectangle, its corners in the page's background,
// so that a scroll of the text on it paints nothing of the page under the card.
TEST_F(TranscriptDetailTest, ScrollingTheTranscriptLeavesThePageUnderTheCardUnpainted)
{
    const auto detail = page(TranscriptMode::raw);
    open();
    QCoreApplication::processEvents();
    ASSERT_FALSE(pageCard.isNull());
    ASSERT_NE(detail->transcriptView(), nullptr);
    QScrollBar* bar = detail->transcriptView()->surface()->verticalScrollBar();
    ASSERT_GE(bar->maximum(), 300) << "the conversation is too short to scroll";
    // The filter sits on the page, the widget under the card. Paints of the card and of the text
    // go to those widgets and are not counted here.
    PaintedRegion under(detail.get());
    for (int at = 30; at <= 300; at += 30) {
        bar->setValue(at);
        QCoreApplication::processEvents();
    }
    // Beside the card, the scroll bar's strip is the bar's own to paint.
    const QRect card(pageCard->mapTo(detail.get(), QPoint(0, 0)), pageCard->size());
    EXPECT_TRUE(under.region.intersected(card).isEmpty()) << "the page under the card was painted again";

    // The card alone, without what lies on it: no pixel left for the page to fill.
    QImage own(pageCard->size(), QImage::Format_ARGB32_Premultiplied);
    // Cleared to transparent first, so a pixel the card leaves out keeps an alpha of 0 and can
    // equal no opaque colour.
    own.fill(Qt::transparent);
    // Without flags render() draws neither the children nor the window's background: what is left
    // in the picture is the work of the card's own paint alone. The default flags would put the
    // text on it and could fill a corner the card had missed.
    pageCard->render(&own, QPoint(), QRegion(), QWidget::RenderFlags());
    // Resolved for the page itself, so the expected colours are those of the scheme the page is
    // in, whichever that is.
    const QRgb background = Color::windowBackground().resolved(detail.get()).rgba();
    const int right = own.width() - 1;
    const int bottom = own.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        EXPECT_EQ(own.pixel(corner), background) << "corner at " << corner.x() << "," << corner.y();
    // The corners have the page's colour and the middle the paper's. Together these tell a card
    // with rounded corners from one that fills its whole rectangle with either colour.
    EXPECT_EQ(own.pixel(own.width() / 2, own.height() / 2), Color::paperSheet().resolved(detail.get()).rgba());
}

TEST_F(TranscriptDetailTest, TheFocusRingFadesInWhenTheKeyboardBringsFocusToTheText)
{
    test::AnimationClock clock;
    open();
    const auto detail = page(TranscriptMode::raw);
    QCoreApplication::processEvents();
    ASSERT_FALSE(pageCard.isNull());
    ASSERT_NE(detail->transcriptView(), nullptr);
    // How far the card's left edge, where the ring is drawn, is from the paper.
    const auto ring = [this] {
        // The edge is sampled at x = 1 and half the height, the paper at mid-width and 6 from the
        // top. The three channel differences are added, so two equal pixels give 0, and the ring
        // counts whether it is darker or lighter than the paper.
        const QImage card = pageCard->grab().toImage();
        const QColor edge = card.pixelColor(1, card.height() / 2);
        const QColor paper = card.pixelColor(card.width() / 2, 6);
        return std::abs(edge.red() - paper.red()) + std::abs(edge.green() - paper.green()) +
               std::abs(edge.blue() - paper.blue());
    };
    // Measured before the focus comes, because the card's edge may differ from the paper without a
    // ring. The later values are compared with this and not with 0.
    const int none = ring();
    detail->activateWindow();
    QCoreApplication::processEvents();
    // The reason is part of the test: the ring is for focus that came by the keyboard, and the
    // window is activated first because a widget has focus only in the active window.
    detail->transcriptView()->surface()->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(ring(), none) << "it starts clear";
    clock.advance(200);
    const int full = ring();
    EXPECT_GT(full, none + 60) << "the ring shows once faded in";
    detail->transcriptView()->surface()->clearFocus();
    QCoreApplication::processEvents();
    // 10 ms into the fade the ring must lie strictly between its two ends. A ring removed at once
    // would already be equal to none, and one that had not begun to fade equal to full.
    clock.advance(10);
    EXPECT_GT(ring(), none);
    EXPECT_LT(ring(), full) << "it fades out rather than vanishing";
    clock.advance(200);
    EXPECT_EQ(ring(), none);
}

TEST_F(TranscriptDetailTest, ANoticeRisesAsItFadesInAndSinksAsItGoes)
{
    test::AnimationClock clock;
    open();
    // One model serves both rounds, so each has to end with the notice cleared and the inspector
    // closed. Otherwise the second page would find a notice already there, and no card would come
    // in.
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "Reduce Motion" : "motion");
        Motion::setReduceMotion(reduceMotion);
        QPointer<QWidget> card;
        TranscriptDetail::Slots places;
        // The slot is called each time the page needs a card, so card ends up pointing to the
        // newest. The parent owns it, and when the page deletes it the pointer turns null.
        places.noticeCard = [&card](const QString&, const QString& note, std::function<void()>, QWidget* parent) {
            card = new QLabel(note, parent);
            return card.data();
        };
        const auto detail = page(TranscriptMode::raw, std::move(places));
        QCoreApplication::processEvents();
        model->setExportNotice("Ostrel could not save the file.");
        ASSERT_FALSE(card.isNull());
        // The entrance is a graphics effect on the card: from is where the card starts, here 6
        // below its place, and progress runs from 0 to 1. Under Reduce Motion the offset is 0,
        // while the fade remains.
        auto* entrance = qobject_cast<EntranceEffect*>(card->graphicsEffect());
        ASSERT_NE(entrance, nullptr) << "a new notice comes in";
        EXPECT_EQ(entrance->from(), QPointF(0, reduceMotion ? 0 : 6)) << "only the fade under Reduce Motion";
        EXPECT_DOUBLE_EQ(entrance->progress(), 0);
        QCoreApplication::processEvents();
        // The two entrances take different times, so the look halfway comes after 100 ms for the
        // plain fade and after 20 ms for the other. After 300 ms more both must have arrived.
        clock.advance(reduceMotion ? 100 : 20);
        EXPECT_GT(entrance->progress(), 0.1);
        EXPECT_LT(entrance->progress(), 0.95);
        clock.advance(300);
        EXPECT_DOUBLE_EQ(entrance->progress(), 1);

        // The same notice on a page made again is simply there.
        const QPointer<QWidget> first = card;
        // Opening the inspector makes the page again and with it the card. The card is a new
        // widget, and the missing effect shows that it was put in place without an entrance.
        detail->setShowInspector(true);
        QCoreApplication::processEvents();
        ASSERT_FALSE(card.isNull());
        EXPECT_NE(card.data(), first.data());
        EXPECT_EQ(card->graphicsEffect(), nullptr) << "it does not come in again";

        // The card must go at once, before events are processed: what fades out is a picture of
        // it, so nothing in the sinking card can still be pressed or spoken.
        model->setExportNotice(std::nullopt);
        EXPECT_TRUE(card.isNull()) << "the card goes; its picture sinks away in its place";
        detail->setShowInspector(false);
    }
    Motion::setReduceMotion(false);
}

// One target at a time: with both open, the first call closes find and leaves the timeline, and
// the next call closes the timeline.
TEST_F(TranscriptDetailTest, EscapeClosesFindThenTheTimeline)
{
    const auto detail = page(TranscriptMode::raw);
    open();
    // dismissTarget() returns a function, and an empty one when nothing is open, so it converts to
    // false. It has to be checked before it is called, as calling an empty std::function throws.
    EXPECT_FALSE(detail->dismissTarget());
    detail->commands().searchConversations();
    EXPECT_EQ(searchRequests, 1);
    ASSERT_TRUE(detail->commands().canFind);
    detail->commands().find();
    EXPECT_TRUE(findOpen);
    timelineExpanded = true;
    // The first pair of parentheses asks for the target and the second runs it. The target is
    // asked for again for the next step, because it depends on what is open at that moment.
    detail->dismissTarget()();
    EXPECT_FALSE(findOpen);
    EXPECT_TRUE(timelineExpanded);
    detail->dismissTarget()();
    EXPECT_FALSE(timelineExpanded);
    EXPECT_FALSE(detail->dismissTarget());
}

// The find bar stands under the header at the card's trailing edge, and the page's text makes
// room for it while it shows: it covers neither the title nor the date line under it.
TEST_F(TranscriptDetailTest, TheFindBarCoversNoneOfThePagesText)
{
    QPointer<QWidget> bar;
    TranscriptDetail::Slots places;
    // The bar has a fixed size, so the room the text makes for it can only come from the page and
    // not from a bar that shrinks.
    places.findBar = [&bar](QWidget* parent) {
        bar = new QWidget(parent);
        bar->setFixedSize(320, 40);
        return bar.data();
    };
    places.header = [](QWidget* parent) {
        auto* header = new QWidget(parent);
        header->setFixedHeight(84);
        return header;
    };
    const auto detail = page(TranscriptMode::reading, std::move(places));
    detail->resize(1160, 800);
    open();
    ASSERT_TRUE(test::processEventsUntil([&] {
        home.settle();
        const TranscriptView* view = detail->transcriptView();
        return view != nullptr && view->surface()->text() != nullptr && !view->surface()->isIndexing();
    }));
    // The header's height reaches the page from the window around it. There is none here, so the
    // test reports the 84 that the header has.
    detail->setHeaderHeight(84, true, false);
    TranscriptTextView* text = detail->transcriptView()->surface();
    // Finds the top of the first line on screen, measured in the card, where the bar is measured
    // too. A paragraph without lines is passed over, and false ends the walk at the first that has
    // one. The result is empty if there is no such line.
    const auto firstLine = [&] {
        QCoreApplication::processEvents();
        std::optional<int> top;
        text->eachShownParagraph(0, text->viewport()->height(), [&](UnitRange, const QTextLayout& layout, QPointF origin) {
            if (layout.lineCount() == 0)
                return true;
            top = text->viewport()->mapTo(pageCard, (origin + layout.lineAt(0).position()).toPoint()).y();
            return false;
        });
        return top;
    };
    // Kept as the place to come back to: after find closes the line must be at exactly this height
    // again, so the room made for the bar leaves nothing behind.
    const std::optional<int> closed = firstLine();
    ASSERT_TRUE(closed);
    detail->setFind(true);
    ASSERT_FALSE(bar.isNull());
    const std::optional<int> opened = firstLine();
    ASSERT_TRUE(opened);
    const QRect where(bar->mapTo(pageCard, QPoint(0, 0)), bar->size());
    EXPECT_GT(*opened, where.bottom()) << "the find bar covers the page's first line";
    // right() is the last column inside the bar, hence the 1 taken off. In a card 780 wide, a bar
    // whose last column is 765 leaves 780 - 765 - 1 = 14, within the 12 to 16 allowed.
    EXPECT_GE(pageCard->width() - where.right() - 1, 12) << "inside the card";
    EXPECT_LE(pageCard->width() - where.right() - 1, 16) << "at the card's trailing edge";
    detail->setFind(false);
    EXPECT_EQ(firstLine(), closed) << "the text goes back up when find closes";
}

TEST_F(TranscriptDetailTest, FindComesAndGoesWithoutRemakingTheTranscript)
{
    TranscriptDetail::Slots places;
    int barsMade = 0;
    places.findBar = [&barsMade](QWidget* parent) {
        ++barsMade;
        auto* bar = new QWidget(parent);
        bar->setObjectName(QStringLiteral("findBar"));
        return bar;
    };
    // Three hooks are enough here, and the others stay empty. The page is made by hand and not by
    // page(), as a plain local that lives to the end of the test with the counter its slot writes
    // to.
    TranscriptDetail::Hooks hooks;
    hooks.findIsOpen = [this] { return findOpen; };
    hooks.openFind = [this] { findOpen = true; };
    hooks.closeFind = [this] { findOpen = false; };
    TranscriptDetail detail(*model,
                            TranscriptDetail::Services{home.scheduler, ReadingDocumentStore::pooled(home.pools),
                                                       &home.clipboard},
                            std::move(places), std::move(hooks));
    detail.resize(900, 700);
    detail.show();
    open();
    // The plain pointer is kept to be compared and not to be used: equal pointers afterwards mean
    // that the view was not made again, and its selection and scroll position were never at risk.
    TranscriptView* transcript = detail.transcriptView();
    ASSERT_NE(transcript, nullptr);
    EXPECT_EQ(detail.findChild<QWidget*>(QStringLiteral("findBar")), nullptr);

    detail.setFind(true);
    EXPECT_EQ(barsMade, 1);
    EXPECT_NE(detail.findChild<QWidget*>(QStringLiteral("findBar")), nullptr);
    EXPECT_EQ(detail.transcriptView(), transcript) << "the transcript keeps its place";
    // Asking for what is already open must change nothing. A second bar would lose the words typed
    // into the first.
    detail.setFind(true);
    EXPECT_EQ(barsMade, 1) << "an open bar stays";

    detail.setFind(false);
    EXPECT_EQ(detail.findChild<QWidget*>(QStringLiteral("findBar")), nullptr);
    EXPECT_EQ(detail.transcriptView(), transcript);
}

TEST_F(TranscriptDetailTest, NavigatingSelectsTheRangeOnEitherPage)
{
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        SCOPED_TRACE(rawValue(mode));
        const auto detail = page(mode);
        open();
        ASSERT_TRUE(model->renderedResult());
        const U16String& text = model->renderedResult()->text();
        // The last word of the last message, as find would bring it into view. It is taken
        // whole from after the space before it: the spaces that indent a message's later
        // lines in the transcript are not on the reading page, where a range snaps to the
        // text that is.
        const size_t end = text.find_last_not_of(u"\n ") + 1;
        ASSERT_GT(end, 1U);
        // With "Ann: see you" and a line feed after it, the last letter is at 11, so end is 12.
        // The last space before it is at 8, start is 9 and the word is 3 long. Without a space
        // find_last_of gives npos, and npos + 1 wraps round to 0, the start of the text.
        const size_t start = text.find_last_of(u"\n ", end - 1) + 1;
        const TextRange word{static_cast<int64_t>(start), static_cast<int64_t>(end - start)};
        model->navigate(word);
        QApplication::processEvents();
        TranscriptTextView* surface = detail->transcriptView()->surface();
        // The selection is counted in the text on screen and word in the transcript. The two
        // numbers can differ on the reading page, so the words they stand for are compared
        // instead.
        const UnitRange selected = surface->selection();
        ASSERT_GT(selected.length, 0);
        EXPECT_EQ(surface->shownText(selected).toStdU16String(), text.substr(word.location, word.length));
        EXPECT_FALSE(model->scrollTarget()) << "the target is taken";
    }
}

// Find in a conversation just opened (a seeded find from the sidebar) asks for its match
// before the reading page of that conversation is built: the match is brought into view on
// that page once it is there, not spent on the page before it.
TEST_F(TranscriptDetailTest, ATargetWaitsForThePageOfItsTranscript)
{
    // Builds stay here until build() runs them, so the test chooses the moment at which the
    // reading page is finished. Results are applied on the spot, and no pool takes part.
    std::vector<std::function<void()>> held;
    ReadingDocumentStore::Runner holding{[&held](std::function<void()> job) { held.push_back(std::move(job)); },
                                         [](std::function<void()> apply) { apply(); }};
    auto build = [&] {
        // The jobs are moved out before they run, because a build or its result may ask for
        // another build, and that pushes to held. A loop over held itself would then walk a vector
        // that grows under it. The outer loop goes on until nothing new has come.
        while (!held.empty()) {
            std::vector<std::function<void()>> jobs = std::move(held);
            held.clear();
            for (std::function<void()>& job : jobs)
                job();
        }
        QApplication::processEvents();
    };
    ASSERT_GE(model->conversations().size(), 2u);
    const auto detail = page(TranscriptMode::reading, {}, holding);
    open();
    // The first conversation's page is finished completely. The target that follows then has a
    // wrong page it could be spent on.
    build();
    ASSERT_NE(detail->transcriptView(), nullptr);
    ASSERT_NE(detail->transcriptView()->surface()->text(), nullptr);

    // The longest other conversation, so that its last words are far below its top.
    const auto other = std::max_element(
        model->conversations().begin() + 1, model->conversations().end(),
        [](const Conversation& a, const Conversation& b) { return a.messageCount < b.messageCount; });
    // The model reads the other conversation to the end, since only its reading page is held back.
    // The word is therefore taken from the new transcript, while the screen has no page of it yet.
    model->select(other->id);
    home.settle();
    ASSERT_TRUE(model->renderedResult());
    const U16String& text = model->renderedResult()->text();
    const size_t end = text.find_last_not_of(u"\n ") + 1;
    const size_t start = text.find_last_of(u"\n ", end - 1) + 1;
    const TextRange word{static_cast<int64_t>(start), static_cast<int64_t>(end - start)};
    model->navigate(word);
    QApplication::processEvents();
    // This is the middle state: the events have been processed, the view has had its chance, and
    // the target is still the model's. A target taken now would be lost when the new page comes.
    EXPECT_EQ(model->scrollTarget(), word) << "the target waits while the page is built";

    build();
    home.settle();
    TranscriptTextView* surface = detail->transcriptView()->surface();
    // Four things must have happened: a text is there, it was built from the transcript now in the
    // model, its index is ready, and the target has been taken. Checking the selection sooner
    // could read that of the old page.
    ASSERT_TRUE(test::processEventsUntil([&] {
        return surface->text() != nullptr && surface->text()->source() == model->coloredTranscript() &&
               !surface->isIndexing() && !model->scrollTarget();
    }));
    const UnitRange selected = surface->selection();
    ASSERT_GT(selected.length, 0);
    EXPECT_EQ(surface->shownText(selected).toStdU16String(), text.substr(word.location, word.length));
    // The longest conversation was chosen for this line: in a short one the last word could be on
    // screen without scrolling, and 0 would be right.
    EXPECT_GT(surface->verticalScrollBar()->value(), 0) << "the match is brought into view";
}

TEST_F(TranscriptDetailTest, ModeAndInspectorAreStoredSettingsThePageFollows)
{
    const auto detail = page(TranscriptMode::reading);
    open();
    // From the page to the settings: the change is stored at once, and the view is already in the
    // new mode when the call returns.
    detail->setMode(TranscriptMode::raw);
    EXPECT_EQ(home.settings.string(transcriptModeKey), "raw");
    ASSERT_NE(detail->transcriptView(), nullptr);
    EXPECT_EQ(detail->transcriptView()->surface()->mode(), TranscriptMode::raw);
    detail->setShowInspector(true);
    EXPECT_EQ(home.settings.boolean(showInspectorKey), true);

    // Written from outside the page (the View menu), the settings show once the page follows.
    home.settings.setString(transcriptModeKey, "reading");
    home.settings.setBoolean(showInspectorKey, false);
    // From the settings to the page: writing a setting does not change the page by itself here, so
    // whoever writes one from outside calls this afterwards. Both changes are taken up in the one
    // call.
    detail->followSettings();
    ASSERT_NE(detail->transcriptView(), nullptr);
    EXPECT_EQ(detail->transcriptView()->surface()->mode(), TranscriptMode::reading);
    EXPECT_FALSE(detail->showsInspector());
}

// Switching between the reading page and the raw text, or opening the inspector beside the
// page, keeps the reader's place: the transcript that stood at the top of the view stands there
// again, instead of the page opening at its top.
TEST_F(TranscriptDetailTest, SwitchingPagesKeepsTheReadersPlace)
{
    const auto detail = page(TranscriptMode::reading);
    open();
    // True once the text of the wanted mode is up and indexed. In raw mode the surface must hold
    // the model's transcript, in reading mode the document the store has now, so a page still
    // showing an older document does not pass.
    const auto onScreen = [&](TranscriptMode mode) {
        home.settle();
        if (detail->transcriptView() == nullptr || detail->transcriptView()->surface()->isIndexing())
            return false;
        TranscriptTextView* text = detail->transcriptView()->surface();
        if (text->mode() != mode || text->text() == nullptr)
            return false;
        return mode == TranscriptMode::raw ? text->text() == model->coloredTranscript()
                                           : text->text() == detail->reading().document();
    };
    ASSERT_TRUE(test::processEventsUntil([&] { return onScreen(TranscriptMode::reading); }));
    TranscriptTextView* text = detail->transcriptView()->surface();
    QScrollBar* bar = text->verticalScrollBar();
    ASSERT_GE(bar->maximum(), 1200) << "the conversation is too short to scroll";
    // Half of at least 1200 is 600 or more, far enough from the top that a page opened afresh
    // cannot be taken for one that kept its place.
    bar->setValue(bar->maximum() / 2);
    // Painted before the position is asked for, so that the answer comes from paragraphs laid out
    // for this scroll position.
    test::paintShown(*text);
    // The position is counted in the transcript and not in the text on screen. It is this that
    // makes the reading page and the raw text comparable, though their texts and heights differ.
    const std::optional<int64_t> stood = text->topTranscriptPosition();
    ASSERT_TRUE(stood);
    const auto length = static_cast<int64_t>(model->coloredTranscript()->styled().length());

    struct Step {
        const char* name;
        std::function<void()> change;
        TranscriptMode mode;
    };
    const Step steps[] = {
        {"to the raw text", [&] { detail->setMode(TranscriptMode::raw); }, TranscriptMode::raw},
        {"the inspector opened", [&] { detail->setShowInspector(true); }, TranscriptMode::raw},
        {"back to the reading page", [&] { detail->setMode(TranscriptMode::reading); }, TranscriptMode::reading},
    };
    // The steps build on one another: the inspector opens beside the raw text that the step before
    // brought up. Each is compared with the first position, so small shifts that add up would show
    // as well.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ASSERT_TRUE(test::processEventsUntil([&] { return onScreen(step.mode); }));
        // The switch makes another text view, so the pointer is fetched again. The old one must
        // not be used after step.change().
        text = detail->transcriptView()->surface();
        test::paintShown(*text);
        EXPECT_GT(text->verticalScrollBar()->value(), 0) << "the page opened at its top";
        const std::optional<int64_t> now = text->topTranscriptPosition();
        ASSERT_TRUE(now);
        // The same few lines of a transcript thousands of lines long.
        EXPECT_NEAR(static_cast<double>(*now), static_cast<double>(*stood), 400.0) << "of " << length;
    }
}

// A copy from the command line borrows the model: it opens the other conversation, copies
// it and puts the reader's own back. The reader comes back to the place they left, the line at
// the top of the page to the pixel, whether the visited conversation's page came on screen
// during the copy or was built only once the copy was over (the reading page is built in the
// background, and the model keeps the last page until the reader's is read again: the visited
// page must not then be taken for a new version of the reader's).
TEST_F(TranscriptDetailTest, ACopyOfAnotherConversationLeavesTheReaderAtTheirPlace)
{
    using namespace std::chrono_literals;
    model->completeWelcome();
    model->acceptLegal();
    // The generated history holds look-alike secrets; here the copy itself is the point.
    for (SecretCategory category : allSecretCategories)
        model->setDetector(category, false);
    ASSERT_GE(model->conversations().size(), 2u);
    // The shortest of the others, in contrast to the long one the reader is in: a scroll position
    // carried over from it would be near the top and easy to tell from the reader's own.
    const auto other = std::min_element(
        model->conversations().begin() + 1, model->conversations().end(),
        [](const Conversation& a, const Conversation& b) { return a.messageCount < b.messageCount; });
    // The ids are copied into strings. The iterator points into the model's list and is no use
    // once the list is replaced, while the ids are needed until the end of each case.
    const std::string otherID = other->id;
    const std::string mainID = model->conversations().front().id;

    struct Case {
        const char* name;
        TranscriptMode mode;
        bool visitedLate;
    };
    const Case cases[] = {
        {"reading page, the visited page shown meanwhile", TranscriptMode::reading, false},
        {"reading page, the visited page built once the copy is over", TranscriptMode::reading, true},
        {"raw text, the visited text shown meanwhile", TranscriptMode::raw, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading pages are built when the test says so: at once, or, for the visited page
        // built late, held until the reader's conversation is selected again.
        std::vector<std::function<void()>> held;
        bool holding = false;
        // A build is either kept or passed on to the pool the page would have used, by the state
        // of holding at the time it is asked for. The results go back through the pools in both
        // cases.
        ReadingDocumentStore::Runner runner{[&](std::function<void()> job) {
                                                if (holding)
                                                    held.push_back(std::move(job));
                                                else
                                                    home.pools.run(Pools::Priority::userInitiated, std::move(job));
                                            },
                                            [this](std::function<void()> apply) { home.pools.post(nullptr, std::move(apply)); }};
        auto buildHeld = [&] {
            // std::exchange leaves held empty before the first job runs. The caller clears holding
            // first, so a build asked for from within a job goes to the pool and is not held
            // again.
            std::vector<std::function<void()>> jobs = std::exchange(held, {});
            for (std::function<void()>& job : jobs)
                job();
        };
        const auto detail = page(c.mode, {}, runner);
        open();
        ASSERT_EQ(model->selectedID(), mainID);
        // True once the page belongs to the conversation now selected, not merely once some page
        // is up. In reading mode that takes two matches: the document's source is the model's
        // transcript, and the surface shows that document.
        auto onScreen = [&] {
            home.settle();
            if (detail->transcriptView() == nullptr || detail->transcriptView()->surface()->isIndexing())
                return false;
            const std::shared_ptr<const SurfaceText> shown = detail->transcriptView()->surface()->text();
            if (c.mode == TranscriptMode::raw)
                return shown != nullptr && shown == model->coloredTranscript();
            return detail->reading().document() != nullptr &&
                   detail->reading().document()->source() == model->coloredTranscript() &&
                   shown == detail->reading().document();
        };
        ASSERT_TRUE(test::processEventsUntil(onScreen));
        TranscriptTextView* text = detail->transcriptView()->surface();
        QScrollBar* bar = text->verticalScrollBar();
        ASSERT_GE(bar->maximum(), 1200) << "the conversation is too short to scroll";
        bar->setValue(bar->maximum() / 2);
        test::paintShown(*text);
        const int place = bar->value();
        // The reader's line is taken 4 below the top inset, in the middle of the width, where
        // there is text and not the margin. Its top is remembered in pixels, so the same character
        // can be looked for at the same height after the copy.
        const std::optional<int64_t> atTop =
            text->positionAt(QPointF(text->viewport()->width() / 2.0, text->topInset() + 4.0));
        ASSERT_TRUE(atTop);
        const double atTopStood = text->rectOf(*atTop)->top();

        // The number of resets is remembered, and the list of scrolls emptied, because opening the
        // conversation and moving the bar have already added to both.
        const int resetsBefore = chromeResets;
        chromeScrolls.clear();
        // Set only now, after the reader's own page is built: from here on the next build asked
        // for is that of the visited conversation.
        holding = c.visitedLate;
        // The visited page, held, is built the moment the reader's conversation is back.
        const QMetaObject::Connection back = QObject::connect(model.get(), &AppModel::selectedIDChanged, [&] {
            if (holding && model->selectedID() == mainID) {
                holding = false;
                buildHeld();
                QCoreApplication::processEvents();
            }
        });
        // Empty until the callback has run, which the loop below waits for. The callback writes to
        // it by reference, so it has to stay in scope until the copy has ended.
        std::optional<IntentRunner::CopyOutcome> outcome;
        IntentRunner(std::make_shared<AppModelIntents>(*model))
            .copy(otherID, DatePreset::all, std::string("claude"),
                  [&outcome](IntentRunner::CopyOutcome o) { outcome = std::move(o); });
        // At most 600 steps of 40 ms, 24 seconds together. The loop ends as soon as there is an
        // outcome, and a copy that hangs fails the test instead of stopping the run.
        for (int i = 0; i < 600 && !outcome; ++i)
            home.advance(40ms, 40ms);
        // The connection refers to locals of this round and the model outlives them, so it is cut
        // before the round ends. Otherwise the switches at the end of the test would call it
        // again.
        QObject::disconnect(back);
        ASSERT_TRUE(outcome) << "the copy never ended";
        // What follows the assertion is evaluated only if it fails. That matters here, as std::get
        // would throw on an outcome that holds Copied.
        ASSERT_TRUE(std::holds_alternative<IntentRunner::Copied>(*outcome))
            << std::get<OstrelIntentError>(*outcome).message();
        ASSERT_EQ(model->selectedID(), mainID);
        // The flag is cleared in the connection above when the reader's conversation returns.
        // Still set, it would mean that the late build was not delivered at the moment this case
        // is about. In the other cases it was false from the start.
        EXPECT_FALSE(holding) << "the visited page was held until the reader's conversation came back";

        // The page of the reader's conversation is back on screen, built from its records again.
        ASSERT_TRUE(test::processEventsUntil(onScreen));
        text = detail->transcriptView()->surface();
        bar = text->verticalScrollBar();
        test::paintShown(*text);
        // A rough check with a clear message comes before the exact one: the scroll value may
        // differ a little, but the reader's line has to be within one pixel of where it stood.
        EXPECT_GT(bar->value(), place / 2) << "the page started afresh instead of at the reader's place";
        EXPECT_NEAR(text->rectOf(*atTop)->top(), atTopStood, 1) << "the reader's top line moved";
        // The header is the reader's too: the visit neither started it afresh nor scrolled it
        // (the visited page's top would unfold a header folded by scrolling).
        EXPECT_EQ(chromeResets, resetsBefore);
        // No scrolls at all also pass, since all_of is true for an empty list. Any that were
        // reported must lie in the lower part, past half of the reader's place; the visited page's
        // top would have been reported near 0.
        EXPECT_TRUE(std::all_of(chromeScrolls.begin(), chromeScrolls.end(),
                                [place](double offset) { return offset > place / 2; }))
            << "the header heard of a scroll to " << (chromeScrolls.empty() ? -1.0 : chromeScrolls.front());

        // The place comes back once, for the borrow: a switch of the reader's own starts afresh.
        auto settledOn = [&](const std::string& id) {
            model->select(id);
            return test::processEventsUntil(onScreen);
        };
        // Two switches by the reader, there and back, each waited for until its page is up. The
        // return must open at 0: a place kept from the copy and not used up would bring the page
        // down again. The header is reset once for each, hence 2 more.
        ASSERT_TRUE(settledOn(otherID));
        ASSERT_TRUE(settledOn(mainID));
        EXPECT_EQ(detail->transcriptView()->surface()->verticalScrollBar()->value(), 0);
        EXPECT_EQ(chromeResets, resetsBefore + 2) << "the reader's own switches start the header afresh";
    }
}

// On either page a redacted mark, clicked or selected, shows the Unredact button, and the
// text the page makes up around the messages (a title, a name) shows the note that only
// message text can be redacted.
TEST_F(TranscriptDetailTest, ARedactedMarkOffersUnredactAndMadeUpTextTheNoteOnEitherPage)
{
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        SCOPED_TRACE(rawValue(mode));
        const auto detail = page(mode);
        open();
        ASSERT_TRUE(model->renderedResult() && !model->renderedResult()->spans().empty());
        const auto body = model->renderedResult()->spans().front().outputBody;
        ASSERT_GE(body.length, 3);
        // Three units at the start of a message's body are redacted. The transcript they were
        // counted in is passed along, so the range is tied to the text it was taken from.
        model->redact({body.location, 3}, model->coloredTranscript());
        auto onScreen = [&] {
            home.settle();
            TranscriptView* view = detail->transcriptView();
            if (view == nullptr || view->surface()->isIndexing() || view->surface()->text() == nullptr)
                return false;
            // redact() changes the transcript, so the text on screen is out of date until its
            // source is the new one. Waiting for that keeps the ranges below from being looked up
            // in the text before the mark.
            return view->surface()->text()->source() == model->coloredTranscript();
        };
        ASSERT_TRUE(test::processEventsUntil(onScreen));
        ASSERT_FALSE(model->renderedResult()->redactedMarks().empty());
        const auto mark = model->renderedResult()->redactedMarks().front().outputRange;
        TranscriptTextView* surface = detail->transcriptView()->surface();
        // The mark's range is counted in the transcript, the selection in the text on screen.
        // docRange translates it and gives nothing when the page does not show that part, so the
        // result is checked before it is used.
        const std::optional<UnitRange> shown = surface->text()->docRange({mark.location, mark.length});
        ASSERT_TRUE(shown && shown->length > 0);
        // The floating control follows the selection by way of events, so these are processed
        // before it is read.
        auto control = [&] {
            QApplication::processEvents();
            return detail->transcriptView()->shownControl();
        };

        surface->setSelection(*shown);
        EXPECT_EQ(control(), FloatingControl::unredact) << "the selected mark";

        // The page's first line: the title on the reading page, the header on the raw one.
        const QString first = surface->shownText({0, surface->text()->styled().length()}).section(QLatin1Char('\n'), 0, 0);
        ASSERT_FALSE(first.isEmpty());
        // The title or header line is text of the page's own making, with no message behind it, so
        // the note comes in place of a button.
        surface->setSelection({0, first.size()});
        EXPECT_EQ(control(), FloatingControl::note) << "the first line, " << first.toStdString();
        surface->setSelection({0, 0});

        // Where the mark's second character stands on screen, clicked as a user clicks it.
        std::optional<QPointF> point;
        // The second character and not the first, so that the point lies well inside the mark and
        // not on its border with the text before it.
        const int64_t at = shown->location + 1;
        // Brings the mark into view, for only paragraphs on screen can be walked and clicked. This
        // may select the mark, so the selection is cleared again: the button that comes up next
        // must be owed to the click.
        surface->setScrollTarget(UnitRange{mark.location, mark.length});
        QApplication::processEvents();
        surface->setSelection({0, 0});
        surface->eachShownParagraph(0, surface->viewport()->height(),
                                    [&](UnitRange range, const QTextLayout& layout, QPointF origin) {
                                        // The paragraph's range includes its start and excludes
                                        // its end, so a position belongs to one paragraph. The
                                        // others return true and the walk goes on.
                                        if (at < range.location || at >= range.end())
                                            return true;
                                        // A text layout counts from the start of its own
                                        // paragraph. For a paragraph at 120 and a mark's second
                                        // character at 131, the offset is 11, and the layout finds
                                        // the line and the x of it, even in a wrapped paragraph.
                                        const int offset = static_cast<int>(at - range.location);
                                        const QTextLine line = layout.lineForTextPosition(offset);
                                        // 2 to the right of the character's left edge and at half
                                        // the line's height: inside the character, where a click
                                        // cannot round to the one before it.
                                        point = origin + QPointF(line.cursorToX(offset) + 2, line.y() + line.height() / 2);
                                        return false;
                                    });
        ASSERT_TRUE(point) << "the mark is on screen";
        QTest::mouseClick(surface->viewport(), Qt::LeftButton, {}, point->toPoint());
        EXPECT_EQ(control(), FloatingControl::unredact) << "the clicked mark";
        // A click selects nothing, so the model itself has to remember which mark the button would
        // undo. Without this the button would show and have no mark to act on.
        EXPECT_TRUE(model->armedUnredact());
    }
}

// A header of one button standing in for the page header, found by its object name.
QWidget* headerButton(QWidget* parent)
{
    auto* header = new QPushButton(QStringLiteral("Collapse"), parent);
    // The name is what the tests look the button up by, so it works on a page that has been made
    // again as well. The parent owns the button, like the widgets of the other slots.
    header->setObjectName(QStringLiteral("headerButton"));
    return header;
}

// A header holding the How much choices, "Last month" found by its object name.
QWidget* howMuchHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setAccessibleName(QStringLiteral("How much"));
    auto* row = new QHBoxLayout(header);
    for (const char* title : {"Everything", "Last month"})
        row->addWidget(new QPushButton(QString::fromLatin1(title), header));
    // Children are listed in the order they were made, so the last is "Last month". The second
    // choice is named on purpose: a page that gave focus back to the first control of the header
    // would be caught.
    header->findChildren<QPushButton*>().back()->setObjectName(QStringLiteral("headerButton"));
    return header;
}

TEST_F(TranscriptDetailTest, ThePageMadeAgainGivesTheKeyboardBackWhereItWas)
{
    TranscriptDetail::Slots places;
    places.inspector = [](QWidget* parent) {
        auto* inspector = new QWidget(parent);
        auto* column = new QVBoxLayout(inspector);
        column->addWidget(new QPushButton(QStringLiteral("Choose what gets flagged"), inspector));
        return inspector;
    };
    places.header = howMuchHeader;
    // The conversation is opened before the page is made, so the page comes up with its text,
    // toolbar and header, and the first case finds its controls.
    open();
    const auto detail = page(TranscriptMode::reading, places);
    QCoreApplication::processEvents();
    // A widget can have the keyboard focus only in the active window. No window manager can be
    // relied on to activate this one, so the test does it.
    QApplication::setActiveWindow(detail.get());
    using Where = std::function<QWidget*(TranscriptDetail&)>;
    // The controls are given as functions and not as pointers, because a change may replace them.
    // Each case looks up its control once before the change and once after it, on the page as it
    // is then.
    const Where text = [](TranscriptDetail& shown) { return shown.transcriptView()->surface(); };
    const Where raw = [](TranscriptDetail& shown) { return shown.toolbar()->rawButton(); };
    const Where inspectorButton = [](TranscriptDetail& shown) { return shown.toolbar()->inspectorButton(); };
    const Where header = [](TranscriptDetail& shown) { return shown.findChild<QWidget*>(QStringLiteral("headerButton")); };
    struct Case {
        const char* what;
        Where before;
        std::function<void(TranscriptDetail&)> change;
        Where after;
    };
    // The cases run on one page, in this order, and each starts where the last one ended: raw,
    // reading, raw, then the inspector shown and hidden, then reading, and the inspector once
    // more. Putting one in between changes what the later ones do.
    const Case cases[] = {
        {"Ctrl+2 from the text", text, [](TranscriptDetail& shown) { shown.setMode(TranscriptMode::raw); }, text},
        {"Ctrl+1 from the text", text, [](TranscriptDetail& shown) { shown.setMode(TranscriptMode::reading); }, text},
        {"Raw Text pressed", raw, [](TranscriptDetail& shown) { shown.toolbar()->rawButton()->click(); }, raw},
        {"the inspector shown from the text", text, [](TranscriptDetail& shown) { shown.setShowInspector(true); }, text},
        {"the inspector hidden from its button", inspectorButton,
         [](TranscriptDetail& shown) { shown.toolbar()->inspectorButton()->click(); }, inspectorButton},
        // The same choice of the header made again, not the text and not its first choice.
        {"the header's choice while the page is made again", header,
         [](TranscriptDetail& shown) { shown.setMode(TranscriptMode::reading); }, header},
        {"the inspector shown from a header's choice", header,
         [](TranscriptDetail& shown) { shown.setShowInspector(true); }, header},
        {"the inspector hidden from a header's choice", header,
         [](TranscriptDetail& shown) { shown.setShowInspector(false); }, header},
    };
    // A control of the window outside the page, as the sidebar's search field comes first
    // in the main window's Tab order.
    auto* outside = new QLineEdit(detail.get());
    outside->setGeometry(0, 0, 120, 24);
    outside->show();
    std::vector<QWidget*> passed;
    // The connection's context is outside, so it ends with that widget. A null means that the
    // focus left for no other control, and it is skipped: nothing would be spoken for it.
    QObject::connect(qApp, &QApplication::focusChanged, outside, [&passed](QWidget*, QWidget* now) {
        if (now != nullptr)
            passed.push_back(now);
    });
    for (const Case& c : cases) {
        QWidget* start = c.before(*detail);
        ASSERT_NE(start, nullptr) << c.what;
        start->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(start->hasFocus()) << c.what;
        // Giving the start control its focus was recorded too, and is dropped here, so that what
        // is left comes from the change alone.
        passed.clear();
        c.change(*detail);
        QCoreApplication::processEvents();
        // Straight there: a screen reader would speak every control the keyboard passed.
        EXPECT_TRUE(std::find(passed.begin(), passed.end(), outside) == passed.end())
            << c.what << ": the keyboard passed through a control outside the page";
        // The page made before goes now, so that only the new one is looked in.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Looked up again, and compared with the focus widget as a pointer. For the header's cases
        // the lookup is by name, so the same choice has to have the focus, whether it is the old
        // button or a new one.
        QWidget* wanted = c.after(*detail);
        ASSERT_NE(wanted, nullptr) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), wanted)
            << c.what << ": " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " " << (qobject_cast<QAbstractButton*>(QApplication::focusWidget()) ? qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text().toStdString() : std::string());
    }
}

// The page made again for Ctrl+1, Ctrl+2 or the inspector keeps its toolbar: the button that
// had the keyboard is the very same control afterwards, so a screen reader hears no control
// come anew, only the change.
TEST_F(TranscriptDetailTest, TheToolbarButtonWithTheKeyboardStaysTheSameControlWhenThePageIsMadeAgain)
{
    open();
    const auto detail = page(TranscriptMode::reading);
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(detail.get());
    using Where = std::function<QWidget*(TranscriptDetail&)>;
    const Where raw = [](TranscriptDetail& shown) { return shown.toolbar()->rawButton(); };
    const Where inspector = [](TranscriptDetail& shown) { return shown.toolbar()->inspectorButton(); };
    const Where find = [](TranscriptDetail& shown) { return shown.toolbar()->findButton(); };
    struct Case {
        const char* what;
        Where button;
        std::function<void(TranscriptDetail&)> change;
    };
    // As a sequence on one page: raw, reading, raw by the click, reading, inspector shown, raw.
    // The last case leaves the raw text up, and the check after the loop relies on that.
    const Case cases[] = {
        {"Ctrl+2 on Raw Text", raw, [](TranscriptDetail& shown) { shown.setMode(TranscriptMode::raw); }},
        {"Ctrl+1 on Raw Text", raw, [](TranscriptDetail& shown) { shown.setMode(TranscriptMode::reading); }},
        {"Raw Text pressed", raw, [](TranscriptDetail& shown) { shown.toolbar()->rawButton()->click(); }},
        {"Ctrl+1 on Find", find, [](TranscriptDetail& shown) { shown.setMode(TranscriptMode::reading); }},
        {"the inspector shown from its button", inspector,
         [](TranscriptDetail& shown) { shown.toolbar()->inspectorButton()->click(); }},
        {"Ctrl+2 with the inspector on its button", inspector,
         [](TranscriptDetail& shown) { shown.setMode(TranscriptMode::raw); }},
    };
    for (const Case& c : cases) {
        QWidget* before = c.button(*detail);
        ASSERT_NE(before, nullptr) << c.what;
        before->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(before->hasFocus()) << c.what;
        // This turns null if the button is deleted. The plain pointer would not, and a new button
        // could even get the same address, so the null check has to come before the pointers are
        // compared.
        const QPointer<QWidget> kept(before);
        std::vector<QWidget*> passed;
        // Connected after the focus was set, so that the first move is not in the list. It is cut
        // again after the change, because it writes to a vector of this round.
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QApplication::focusChanged, detail.get(), [&passed](QWidget*, QWidget* now) {
                if (now != nullptr)
                    passed.push_back(now);
            });
        c.change(*detail);
        QCoreApplication::processEvents();
        QObject::disconnect(watch);
        // Straight back: a reader would speak every control the keyboard passed, and the
        // button again after them.
        EXPECT_TRUE(std::all_of(passed.begin(), passed.end(), [before](QWidget* at) { return at == before; }))
            << c.what << ": the keyboard passed through " << passed.size() << " controls";
        // deleteLater() only posts an event, and processEvents() does not deliver that kind here.
        // Sending it by hand makes the deletion real, so a button that was merely waiting to be
        // deleted cannot pass as kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(kept.isNull()) << c.what << ": the button was made anew";
        EXPECT_EQ(c.button(*detail), before) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), before) << c.what;
        EXPECT_TRUE(before->isVisible()) << c.what;
    }
    // The same button object was kept through all the cases, so its checked state must have been
    // brought up to date and not just set when it was made.
    EXPECT_EQ(detail->toolbar()->rawButton()->isChecked(), true) << "the toolbar follows the page it sits on";
}

// Ctrl+1 and Ctrl+2 turn the text to its other form and nothing else: every other control of
// the page (the header's choices, the toolbar, the action bar, the inspector) stays the very
// same control, and the one with the keyboard keeps it throughout, so that a screen reader
// hears the switch and no control come again.
TEST_F(TranscriptDetailTest, SwitchingTheTextsFormLeavesTheKeyboardOnTheSameControl)
{
    TranscriptDetail::Slots places;
    places.header = howMuchHeader;
    places.actionBar = [](QWidget* parent) -> QWidget* {
        auto* bar = new QWidget(parent);
        auto* row = new QHBoxLayout(bar);
        row->addWidget(new QPushButton(QStringLiteral("Copy for ChatGPT"), bar));
        bar->findChild<QPushButton*>()->setObjectName(QStringLiteral("barButton"));
        return bar;
    };
    places.inspector = [](QWidget* parent) {
        auto* inspector = new QWidget(parent);
        auto* column = new QVBoxLayout(inspector);
        column->addWidget(new QPushButton(QStringLiteral("Choose what gets flagged"), inspector));
        inspector->findChild<QPushButton*>()->setObjectName(QStringLiteral("inspectorControl"));
        return inspector;
    };
    open();
    // Set before the page is made, so that the inspector is there from the start and its control
    // can be given the focus.
    home.settings.setBoolean(showInspectorKey, true);
    const auto detail = page(TranscriptMode::reading, places);
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(detail.get());
    using Where = std::function<QWidget*(TranscriptDetail&)>;
    // Makes a lookup by object name. Only the pointer to the name is captured, which is enough
    // because the callers pass string literals, and these last as long as the program.
    const auto named = [](const char* name) -> Where {
        return [name](TranscriptDetail& shown) { return shown.findChild<QWidget*>(QString::fromLatin1(name)); };
    };
    const struct {
        const char* what;
        Where control;
    } cases[] = {
        {"the header's choice", named("headerButton")},
        {"the action bar's button", named("barButton")},
        {"the inspector's control", named("inspectorControl")},
        {"Raw Text", [](TranscriptDetail& shown) { return shown.toolbar()->rawButton(); }},
        {"Find", [](TranscriptDetail& shown) { return shown.toolbar()->findButton(); }},
    };
    for (const auto& c : cases) {
        // Raw first and then reading, starting from a page in reading mode: each call is a real
        // change, and the page is back in reading mode for the next control. Five controls make
        // ten switches.
        for (const TranscriptMode mode : {TranscriptMode::raw, TranscriptMode::reading}) {
            const char* keys = mode == TranscriptMode::raw ? "Ctrl+2" : "Ctrl+1";
            QWidget* before = c.control(*detail);
            ASSERT_NE(before, nullptr) << c.what;
            before->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(before->hasFocus()) << c.what;
            const QPointer<QWidget> kept(before);
            // The view of the form being left. It is watched through a QPointer to show below that
            // it was really deleted and not hidden behind the new one.
            const QPointer<TranscriptView> oldText(detail->transcriptView());
            // Each move counts, even one to no widget at all. This is stricter than a list of the
            // controls passed, where a focus lost and given back to the same button would go
            // unnoticed.
            int moves = 0;
            const QMetaObject::Connection watch =
                QObject::connect(qApp, &QApplication::focusChanged, detail.get(), [&moves] { ++moves; });
            detail->setMode(mode);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QObject::disconnect(watch);
            EXPECT_EQ(moves, 0) << keys << " on " << c.what << ": the keyboard left the control and came back";
            ASSERT_FALSE(kept.isNull()) << keys << " on " << c.what << ": the control was made anew";
            EXPECT_EQ(c.control(*detail), before) << keys << " on " << c.what;
            EXPECT_EQ(QApplication::focusWidget(), before) << keys << " on " << c.what;
            // The text itself is the one part that changes.
            ASSERT_NE(detail->transcriptView(), nullptr) << keys << " on " << c.what;
            // The two forms have different accessible names, so this shows that the new text is
            // the one asked for, and that a screen reader is told which form it is in.
            EXPECT_EQ(detail->transcriptView()->surface()->accessibleName(),
                      mode == TranscriptMode::raw ? QStringLiteral("Transcript, raw text")
                                                  : QStringLiteral("Transcript, reading view"))
                << keys << " on " << c.what;
            EXPECT_TRUE(oldText.isNull()) << keys << " on " << c.what << ": the text of the other form stays";
            // The page must have called its pageCard hook with the new view as the body. Had it
            // not, pageBody would have turned null with the old one.
            EXPECT_EQ(pageBody, detail->transcriptView()) << keys << " on " << c.what << ": the copy effect veils the new text";
        }
    }
}

TEST_F(TranscriptDetailTest, TabReachesTheFloatingHeaderBeforeThePagesText)
{
    TranscriptDetail::Slots places;
    places.header = headerButton;
    // The text and the header are both in place when the page is made, so the Tab order looked at
    // is the one the page sets up for a loaded conversation.
    open();
    const auto detail = page(TranscriptMode::reading, places);
    QCoreApplication::processEvents();
    QWidget* header = detail->findChild<QWidget*>(QStringLiteral("headerButton"));
    QWidget* text = detail->transcriptView()->surface();
    ASSERT_TRUE(header && text);
    // The focus chain is a ring, so a walk that met neither widget would go round for ever. The
    // limit of 200 steps ends it, and the comparison below then fails.
    int steps = 0;
    // The walk starts at the inspector button of the toolbar and stops at whichever of the two
    // comes first. It follows the chain itself, which also holds widgets Tab would skip, so they
    // cost steps but do not change the order.
    QWidget* each = detail->toolbar()->inspectorButton();
    for (; each != header && each != text && steps < 200; ++steps)
        each = each->nextInFocusChain();
    EXPECT_EQ(each, header) << "after the toolbar, Tab meets the header before the text";
}

}  // namespace
}  // namespace ostrel
