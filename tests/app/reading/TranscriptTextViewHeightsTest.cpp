#include "app/reading/ParagraphMeasurer.h"
#include "app/reading/TranscriptTextView.h"

#include "app/platform/MemoryClipboard.h"
#include "app/readingcore/ReadingDocument.h"
#include "app/support/EventsUntil.h"
#include "app/support/ShownScreen.h"
#include "app/support/ShownText.h"

#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <limits>

namespace ostrel {
namespace {

// A conversation of a few thousand lines of mixed lengths, with emoji, over several days.
U16String conversation(int lines, const U16String& tag)
{
    static const char16_t* const words[] = {u"ok", u"see", u"you", u"at", u"the", u"station", u"tomorrow",
                                            u"😂", u"café", u"running", u"late", u"👍🏽", u"thanks!"};
    U16String text;
    for (int i = 0; i < lines; ++i) {
        if (i % 400 == 0)
            text += u"## 2024-06-" + toUtf16(std::to_string(10 + i / 400)) + u"\n";
        text += (i % 2 ? u"9:41 Ann: " : u"9:42 Me: ") + tag;
        for (int w = 0; w < 3 + (i * 7) % 60; ++w)
            text += U16String(u" ") + words[(i + w) % std::size(words)];
        text += u"\n";
    }
    return text;
}

// A view whose measuring tasks wait until the test runs them; it indexes every text as it
// is given, however long.
struct Measured {
    MemoryClipboard clipboard;
    std::deque<std::function<void()>> tasks;
    std::unique_ptr<TranscriptTextView> view;

    explicit Measured(TranscriptMode mode, int width = 900)
    {
        view = std::make_unique<TranscriptTextView>(mode, &clipboard);
        view->setMeasuringExecutor([this](std::function<void()> task) { tasks.push_back(std::move(task)); });
        view->setIndexingExecutor({}, std::numeric_limits<int64_t>::max());
        view->resize(width, 600);
        view->show();
        QCoreApplication::processEvents();
    }
    void runTasks()
    {
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }
    size_t exactCount() const
    {
        size_t count = 0;
        for (size_t i = 0; i < view->paragraphs().size(); ++i)
            count += view->paragraphs().isExact(i) ? 1 : 0;
        return count;
    }
    // Takes slices until none is left; each slice hands over at most heightsPerSlice heights.
    int drain()
    {
        int slices = 0;
        for (size_t before = exactCount(); slices < 100000; ++slices) {
            view->takeMeasuredHeights();
            const size_t after = exactCount();
            EXPECT_LE(after - before, TranscriptTextView::heightsPerSlice);
            if (after == before)
                break;
            before = after;
        }
        return slices;
    }
};

// Every piece measured, each with the height the view's own layout of it gives.
void expectLaidOutHeights(TranscriptTextView& view)
{
    std::vector<double> measured;
    for (size_t i = 0; i < view.paragraphs().size(); ++i) {
        EXPECT_TRUE(view.paragraphs().isExact(i)) << i;
        measured.push_back(view.paragraphs().height(i));
    }
    for (size_t i = 0; i < measured.size(); ++i) {
        view.rectOf(view.paragraphs().range(i).location);
        EXPECT_DOUBLE_EQ(view.paragraphs().height(i), measured[i]) << i;
    }
}

TEST(TranscriptTextViewHeights, MeasuredHeightsAreTheLaidOutOnesHandedOverInBoundedSlices)
{
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        SCOPED_TRACE(mode == TranscriptMode::reading ? "reading" : "raw");
        const auto text = test::shownText(mode, conversation(2600, u""));
        Measured measured(mode);
        measured.view->setText(text, "k");
        test::paintShown(*measured.view);
        // Only what the screen shows is laid out before measuring runs.
        EXPECT_LT(measured.exactCount(), 100U);
        measured.runTasks();
        EXPECT_GE(measured.drain(), 3);
        expectLaidOutHeights(*measured.view);
    }
}

TEST(TranscriptTextViewHeights, TheTopPieceStaysWhereItIsWhileHeightsArrive)
{
    const auto text = test::shownText(TranscriptMode::reading, conversation(2600, u""));
    Measured measured(TranscriptMode::reading);
    measured.view->setText(text, "k");
    measured.view->verticalScrollBar()->setValue(measured.view->verticalScrollBar()->maximum() / 2);
    test::paintShown(*measured.view);
    const int64_t held = *measured.view->positionAt(QPointF(300, 40));
    const QRectF before = *measured.view->rectOf(held);
    measured.runTasks();
    for (int slice = 0; slice < 8; ++slice) {
        measured.view->takeMeasuredHeights();
        const QRectF now = *measured.view->rectOf(held);
        EXPECT_NEAR(now.top(), before.top(), 1.0) << slice;
        EXPECT_DOUBLE_EQ(now.left(), before.left()) << slice;
    }
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(TranscriptTextViewHeights, HeightsArrivingRepaintTheScrollBarOnlyWhenItsThumbMoves)
{
    struct Case {
        const char* name;
        TranscriptMode mode;
        double place;  // how far down the reader is, as a part of the range
        bool thumbStill;
    };
    const Case cases[] = {
        {"reading page, at the top", TranscriptMode::reading, 0, true},
        {"raw text, at the top", TranscriptMode::raw, 0, true},
        {"reading page, in the middle", TranscriptMode::reading, 0.5, false},
        {"raw text, near the end", TranscriptMode::raw, 0.9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Measured measured(c.mode);
        TranscriptTextView& view = *measured.view;
        view.setText(test::shownText(c.mode, conversation(4500, u"")), "k");
        QScrollBar* bar = view.verticalScrollBar();
        bar->setValue(static_cast<int>(bar->maximum() * c.place));
        // The bar comes with the range, shown by the next layout of the view, then painted.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        ASSERT_TRUE(bar->isVisible());
        // Heights wait while the first screen is made ready, over as many turns as this
        // machine's speed makes it.
        ASSERT_TRUE(test::processEventsUntil([&] { return !view.isPreparing(); }));
        PaintCounter counter(bar);
        measured.runTasks();
        const size_t exactBefore = measured.exactCount();
        // The view's own timer may take a slice too while events are served, so the slices
        // taken here are not counted: each hands over at most heightsPerSlice heights, and
        // more than three slices' worth arrive, so they come in several.
        for (size_t before = measured.exactCount();; before = measured.exactCount()) {
            view.takeMeasuredHeights();
            QCoreApplication::processEvents();
            if (measured.exactCount() == before)
                break;
        }
        ASSERT_EQ(measured.exactCount(), view.paragraphs().size()) << "every height arrived";
        ASSERT_GT(measured.exactCount() - exactBefore, 3 * TranscriptTextView::heightsPerSlice)
            << "the heights arrive in several slices";
        if (c.thumbStill)
            EXPECT_EQ(counter.paints, 0) << "at the top the shortest thumb stands still whatever the range";
        else
            EXPECT_GT(counter.paints, 0) << "the thumb moves as the page below grows or shrinks";
        // What is on the screen is the scroll bar as it stands now, not a thumb left behind.
        const QImage fresh = bar->grab().toImage();
        const QPoint at = bar->mapTo(bar->window(), QPoint(0, 0));
        const QImage shown = bar->screen()
                                 ->grabWindow(bar->window()->winId(), at.x(), at.y(), bar->width(), bar->height())
                                 .toImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), fresh.convertToFormat(QImage::Format_RGB32));
    }
}

TEST(TranscriptTextViewHeights, IdleTurnsLayOutTheTextAViewportAboveAndBelowWithoutMovingIt)
{
    struct Case {
        const char* name;
        TranscriptMode mode;
        double place;  // how far down the reader is, as a part of the range
    };
    const Case cases[] = {
        {"reading page, at the top", TranscriptMode::reading, 0},
        {"reading page, in the middle", TranscriptMode::reading, 0.5},
        {"raw text, in the middle", TranscriptMode::raw, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Measured measured(c.mode);
        TranscriptTextView& view = *measured.view;
        view.setText(test::shownText(c.mode, conversation(3000, u"")), "k");
        view.verticalScrollBar()->setValue(static_cast<int>(view.verticalScrollBar()->maximum() * c.place));
        test::paintShown(view);
        const int64_t held = *view.positionAt(QPointF(300, 40));
        const double heldTop = view.rectOf(held)->top();
        const ParagraphIndex& pieces = view.paragraphs();
        const double height = view.viewport()->height();
        // Content heights of the viewport's top and bottom, as the index counts them.
        const auto viewTop = [&] { return view.scrollOffset() - TranscriptTextView::verticalInset; };
        const auto below = [&] { return pieces.paragraphAtHeight(viewTop() + 1.9 * height); };
        const auto above = [&] { return pieces.paragraphAtHeight(std::max(0.0, viewTop() - 0.9 * height)); };
        EXPECT_FALSE(view.isLaidOut(below())) << "a paint lays out only what it shows";
        // Each idle turn lays out for a few milliseconds, as many pieces as the machine's speed gives.
        test::processEventsUntil([&] { return view.isLaidOut(below()) && view.isLaidOut(above()); });
        EXPECT_TRUE(view.isLaidOut(below())) << "the next viewport down is ready";
        EXPECT_TRUE(view.isLaidOut(above())) << "and the one up";
        EXPECT_NEAR(view.rectOf(held)->top(), heldTop, 1.0) << "what the reader sees stays where it is";
        EXPECT_FALSE(view.layOutAhead()) << "nothing is left to lay out once the band is done";
    }
}

TEST(TranscriptTextViewHeights, HeightsMeasuredForAnEarlierTextOrWidthAreDropped)
{
    struct Case {
        const char* name;
        std::function<void(Measured&, const std::shared_ptr<const SurfaceText>&)> change;
        int width;
    };
    const auto next = test::shownText(TranscriptMode::reading, conversation(1500, u"again "));
    const std::vector<Case> cases = {
        {"another text", [](Measured& m, const auto& text) { m.view->setText(text, "other"); }, 900},
        {"another width",
         [](Measured& m, const auto& text) {
             m.view->setText(text, "other");
             test::paintShown(*m.view);
             m.view->resize(700, 600);
         },
         700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Measured measured(TranscriptMode::reading);
        measured.view->setText(test::shownText(TranscriptMode::reading, conversation(2600, u"")), "k");
        test::paintShown(*measured.view);
        // The first text's task is still waiting when the change comes; it runs after it.
        c.change(measured, next);
        test::paintShown(*measured.view);
        measured.runTasks();
        measured.drain();
        EXPECT_EQ(measured.view->text(), next);
        EXPECT_EQ(measured.view->viewport()->width() > 800, c.width > 800);
        expectLaidOutHeights(*measured.view);
    }
}

TEST(TranscriptTextViewHeights, TheMeasuringThreadFindsTheHeightsOfThisThread)
{
    const auto text = test::shownText(TranscriptMode::reading, conversation(800, u""));
    const ParagraphIndex index(text->styled().text, ParagraphIndex::Breaks::lineFeeds);
    ParagraphMeasurer measurer;
    ParagraphMeasurer::Job job{text, index.pieces(), {}, TranscriptMode::reading, 640, ColorScheme::light};
    for (size_t i = 0; i < index.size(); ++i)
        job.order.push_back(i);
    measurer.start(job);
    measurer.waitUntilMeasured();
    const std::vector<std::pair<size_t, double>> measured = measurer.take(index.size() + 1);
    ASSERT_EQ(measured.size(), index.size());
    EXPECT_FALSE(measurer.busy());
    for (const auto& [piece, height] : measured) {
        double here = 0;
        TranscriptTextView::layOutPiece(text->styled(), *index.pieces(), piece, TranscriptMode::reading, 640, ColorScheme::light,
                                        here);
        EXPECT_DOUBLE_EQ(height, here) << piece;
    }
}

TEST(TranscriptTextViewHeights, AHugeLineIsLaidOutPieceByPieceAndStillReadsAsOneParagraph)
{
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        SCOPED_TRACE(mode == TranscriptMode::reading ? "reading" : "raw");
        U16String line = u"9:41 Ann:";
        while (line.size() < 2'000'000)
            line += u" lorem ipsum 😂 dolor";
        const U16String payload = u"## 2024-06-01\n" + line + u"\n9:42 Me: ok\n";
        const auto text = test::shownText(mode, payload);
        Measured measured(mode);
        measured.view->setText(text, "k");
        test::paintShown(*measured.view);
        const ParagraphIndex& pieces = measured.view->paragraphs();
        ASSERT_GT(pieces.size(), 400U);
        EXPECT_LT(measured.exactCount(), 40U);

        // A selection across the cut between two pieces copies the text across it.
        const U16String& shown = text->styled().text;
        size_t cutPiece = 0;
        while (cutPiece < pieces.size() && !pieces.continuesParagraph(cutPiece))
            ++cutPiece;
        ASSERT_LT(cutPiece, pieces.size());
        const int64_t cut = pieces.range(cutPiece).location;
        const UnitRange across{cut - 9, 18};
        measured.view->setSelection(across);
        const std::optional<U16String> behind = text->outputText(across);
        EXPECT_EQ(measured.view->copiedText()->toStdString(),
                  toUtf8(behind ? *behind : shown.substr(static_cast<size_t>(across.location), 18)));

        // A triple click takes the whole line.
        const QPoint at = measured.view->rectOf(cut + 2)->center().toPoint();
        QTest::mouseDClick(measured.view->viewport(), Qt::LeftButton, {}, at);
        QTest::mousePress(measured.view->viewport(), Qt::LeftButton, {}, at, 10);
        QTest::mouseRelease(measured.view->viewport(), Qt::LeftButton, {}, at);
        const UnitRange whole = measured.view->selection();
        EXPECT_EQ(whole, pieces.paragraphRange(cutPiece));
        EXPECT_GT(whole.length, 1'900'000);
        EXPECT_EQ(shown[static_cast<size_t>(whole.location - 1)], u'\n');
        EXPECT_EQ(shown[static_cast<size_t>(whole.end())], u'\n');

        // The second piece begins where the first one's last line ended, below it.
        const QRectF before = *measured.view->rectOf(cut - 1);
        const QRectF after = *measured.view->rectOf(cut);
        EXPECT_GT(after.top(), before.top());
    }
}

}  // namespace
}  // namespace ostrel
