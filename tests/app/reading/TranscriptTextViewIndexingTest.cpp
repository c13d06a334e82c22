/*
 * Checks how the transcript view changes from one text to another when the new text's paragraph
 * index is built on another thread. The fixture queues the view's indexing and measuring tasks, so
 * a test can stop between setText() and the swap, look at the view, then let index() and
 * measureAll() finish the work; show() does the whole round at once. Two kinds of position are in
 * play: payload units, found by searching the transcript string, and shown units, which selections
 * and rectOf() take, with shownAt() leading from the first to the second. Boxes from rectOf() are
 * relative to the viewport, so they move as the scroll bar does.
 */
#include "app/reading/TranscriptTextView.h"

#include "app/platform/MemoryClipboard.h"
#include "app/readingcore/ReadingDocument.h"
#include "app/support/ShownScreen.h"
#include "app/support/ShownText.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <thread>

namespace ostrel {
namespace {

// A conversation of `lines` messages; the messages whose numbers are listed say "[redacted]"
// where the others say "secret word".
U16String messages(int lines, const std::vector<int>& redacted = {})
{
    U16String text;
    for (int i = 0; i < lines; ++i) {
        // A day heading goes before every hundredth message, so message 500 directly follows "##
        // 2024-06-15" (10 + 500 / 100). The day stays within June for up to 2100 messages.
        if (i % 100 == 0)
            text += u"## 2024-06-" + toUtf16(std::to_string(10 + i / 100)) + u"\n";
        const bool hidden = std::find(redacted.begin(), redacted.end(), i) != redacted.end();
        // "[redacted]" is 10 units and "secret word" 11, so each redaction moves all the payload
        // after it one unit back. That makes a redacted copy a real edit for the view, with
        // shifted offsets, and not only a change of letters.
        text += (i % 2 ? u"9:41 Ann: message " : u"9:42 Me: message ") + toUtf16(std::to_string(i)) +
                (hidden ? u" [redacted]" : u" secret word") + u" and a few words more";
        // Gives the messages uneven lengths, so that their heights differ once they wrap: message
        // 5 gets 35 extra words, message 6 only 2 (42 % 40). The lengths repeat after 40 messages.
        for (int w = 0; w < (i * 7) % 40; ++w)
            text += u" more";
        text += u"\n";
    }
    return text;
}

// A view that indexes every text on a task the test runs, and measures heights only when
// the test says so.
struct Indexing {
    MemoryClipboard clipboard;
    std::deque<std::function<void()>> indexTasks;
    std::deque<std::function<void()>> measureTasks;
    // Declared after the clipboard and the queues, so it is destroyed before them. Its executors
    // and callback reach the fixture through `this`, so a fixture has to stay at the address where
    // it was built.
    std::unique_ptr<TranscriptTextView> view;
    int consumed = 0;

    explicit Indexing(TranscriptMode mode)
    {
        view = std::make_unique<TranscriptTextView>(mode, &clipboard);
        view->setMeasuringExecutor([this](std::function<void()> task) { measureTasks.push_back(std::move(task)); });
        view->setIndexingExecutor([this](std::function<void()> task) { indexTasks.push_back(std::move(task)); }, 0);
        TranscriptTextView::Callbacks callbacks;
        callbacks.consumeScrollTarget = [this] { ++consumed; };
        view->setCallbacks(std::move(callbacks));
        view->resize(800, 600);
        view->show();
        QCoreApplication::processEvents();
    }
    // Runs the oldest (or the newest) indexing task on a thread of its own, as the pool
    // would, and lets its result come back.
    void index(bool newestFirst = false)
    {
        // A fatal assertion in a helper returns from the helper only; the calling test goes on and
        // may report more failures that follow from this one.
        ASSERT_FALSE(indexTasks.empty());
        // The task is moved out of one end of the queue, and the pop below has to take the same
        // end, or a moved-from function would stay behind in place of a waiting task.
        std::function<void()> task = newestFirst ? std::move(indexTasks.back()) : std::move(indexTasks.front());
        if (newestFirst)
            indexTasks.pop_back();
        else
            indexTasks.pop_front();
        // Joining first means the task has ended before events are processed, so a result it
        // posted to this thread is already waiting and one pass can deliver it.
        std::thread(std::move(task)).join();
        QCoreApplication::processEvents();
    }
    void show(const std::shared_ptr<const SurfaceText>& text, const QString& key)
    {
        view->setText(text, key);
        index();
        measureAll();
    }
    // Every height measured and handed over.
    void measureAll()
    {
        test::measureEverything(*view, measureTasks);
        test::paintShown(*view);
        QCoreApplication::processEvents();
    }
    // How many paragraphs have a measured height rather than an estimated one.
    size_t exact() const
    {
        size_t count = 0;
        for (size_t i = 0; i < view->paragraphs().size(); ++i)
            count += view->paragraphs().isExact(i) ? 1 : 0;
        return count;
    }
    // The start of the paragraph at the top of the view, and where its top stands.
    std::pair<QString, double> topParagraph()
    {
        // One pixel below the viewport's top, and far enough right to fall within the page. The
        // position is used unchecked, so some text has to be shown there.
        const int64_t at = *view->positionAt(QPointF(300, 1));
        const UnitRange range = view->paragraphs().range(view->paragraphs().paragraphAt(at));
        // At most 40 units serve as the paragraph's label, enough to tell it from others. The top
        // is negative when the paragraph begins above the viewport, so the pair also pins how far
        // into it the view stands.
        return {view->shownText({range.location, std::min<int64_t>(range.length, 40)}),
                view->rectOf(range.location)->top()};
    }
    // The shown position of a unit of the payload.
    int64_t shownAt(int64_t output) const { return view->text()->docRange({output, 1})->location; }
};

TEST(TranscriptTextViewIndexing, ANewTextIsIndexedOffTheGuiThreadAndSwappedInWithItsIndex)
{
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        // The first key is the one already on screen, as for an edit in place; the second stands
        // for another conversation. Both have to wait for the index in the same way.
        for (const QString key : {"c1|all", "c2|all"}) {
            SCOPED_TRACE((mode == TranscriptMode::reading ? "reading, " : "raw, ") + key.toStdString());
            Indexing indexing(mode);
            const auto first = test::shownText(mode, messages(300));
            // Differs from the first text in length as well as in message 3, so the selectAll()
            // lengths below tell which of the two the view is acting on.
            const auto second = test::shownText(mode, messages(500, {3}));
            indexing.show(first, "c1|all");
            const size_t firstPieces = indexing.view->paragraphs().size();
            indexing.view->setSelection({0, 40});
            const QString copied = *indexing.view->copiedText();

            indexing.view->setText(second, key);
            ASSERT_EQ(indexing.indexTasks.size(), 1U) << "the index is made on a task";
            // Until the new index is in, the text on screen and its index stay together, and
            // selection and copy act on them.
            EXPECT_TRUE(indexing.view->isIndexing());
            EXPECT_EQ(indexing.view->text(), first);
            EXPECT_EQ(indexing.view->paragraphs().size(), firstPieces);
            test::paintShown(*indexing.view);
            indexing.view->selectAll();
            EXPECT_EQ(indexing.view->selection().length, first->styled().length());
            indexing.view->setSelection({0, 40});
            EXPECT_EQ(indexing.view->copiedText(), copied);
            indexing.view->setText(second, key);
            EXPECT_EQ(indexing.indexTasks.size(), 1U) << "the same text again is the same request";

            indexing.index();
            EXPECT_FALSE(indexing.view->isIndexing());
            EXPECT_EQ(indexing.view->text(), second);
            // Built here directly from the same string as a reference. The two forms split
            // paragraphs by different rules: the reading page at line feeds alone, the raw text at
            // every terminator.
            const ParagraphIndex expected(second->styled().text, mode == TranscriptMode::reading
                                                                     ? ParagraphIndex::Breaks::lineFeeds
                                                                     : ParagraphIndex::Breaks::allTerminators);
            // Fatal, because the loop below uses the expected index's positions on the view's
            // index and would run past its end if that were shorter.
            ASSERT_EQ(indexing.view->paragraphs().size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(indexing.view->paragraphs().range(i), expected.range(i)) << i;
            EXPECT_GT(indexing.view->paragraphs().totalHeight(), 0);
            indexing.view->selectAll();
            EXPECT_EQ(indexing.view->selection().length, second->styled().length());
        }
    }
}

TEST(TranscriptTextViewIndexing, AnEditInPlaceKeepsTheCaretAndHoldsTheParagraphAtTheTop)
{
    struct Case {
        const char* name;
        std::vector<int> redacted;  // message numbers; the view rests at message 500
    };
    const Case cases[] = {
        {"a redaction above the view", {40}},
        {"a redaction below the view", {900}},
        {"redactions all through, as Redact All makes", {1, 120, 333, 480, 498, 499, 500, 501, 502, 503, 640, 990}},
        {"a redaction at the top of the view", {499, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Indexing indexing(TranscriptMode::reading);
        const U16String before = messages(1000);
        const U16String after = messages(1000, c.redacted);
        indexing.show(test::shownText(TranscriptMode::reading, before), "c1|all");
        const auto topMessage = static_cast<int64_t>(before.find(u"message 500 "));
        const std::optional<QRectF> placed = indexing.view->rectOf(indexing.shownAt(topMessage));
        ASSERT_TRUE(placed);
        QScrollBar* bar = indexing.view->verticalScrollBar();
        // Adding the box's top to the scroll value gives the message's place in the whole page;
        // taking 30 off leaves it 30 pixels down the viewport. With the bar at 0 and a top of
        // 20000, the bar goes to 19970 and the message stands at 30.
        bar->setValue(bar->value() + static_cast<int>(placed->top()) - 30);
        indexing.measureAll();
        const auto [label, top] = indexing.topParagraph();
        // Message 100 is far above the view, so the caret is off screen. The check after the edit
        // expects this same shown offset, even where a redaction before it has moved the payload
        // by a unit.
        const int64_t caret = indexing.shownAt(static_cast<int64_t>(before.find(u"message 100 ")));
        indexing.view->setSelection({caret, 0});

        indexing.view->setText(test::shownText(TranscriptMode::reading, after), "c1|all");
        indexing.index();
        // Checked before any queued measuring task is run, so the count rests on heights carried
        // over from the old index. With the 12 redactions of the third case, at most 12 paragraphs
        // may be back to estimates.
        EXPECT_GE(indexing.exact(), indexing.view->paragraphs().size() - c.redacted.size())
            << "every message the change left as it was keeps its measured height";
        test::paintShown(*indexing.view);
        EXPECT_EQ(indexing.view->selection(), (UnitRange{caret, 0})) << "the caret stays";
        EXPECT_EQ(indexing.topParagraph().first, label);
        // One pixel of slack, since the scroll bar holds whole numbers while the boxes are
        // fractional.
        EXPECT_NEAR(indexing.topParagraph().second, top, 1) << "before anything is measured again";
        indexing.measureAll();
        EXPECT_EQ(indexing.topParagraph().first, label);
        EXPECT_NEAR(indexing.topParagraph().second, top, 1) << "once all is measured";
    }
}

TEST(TranscriptTextViewIndexing, TheNewestTextWinsOverOnesStillBeingIndexed)
{
    const auto first = test::shownText(TranscriptMode::reading, messages(200));
    const auto second = test::shownText(TranscriptMode::reading, messages(300));
    const auto third = test::shownText(TranscriptMode::reading, messages(400));
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<const SurfaceText>> given;  // after the first, in order
        bool newestIndexedFirst;
        std::shared_ptr<const SurfaceText> shown;
    };
    const Case cases[] = {
        {"the older one finishes first", {second, third}, false, third},
        {"the newer one finishes first", {second, third}, true, third},
        {"back to the text on screen", {second, first}, false, first},
        {"an empty text, made at once", {second, nullptr}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Indexing indexing(TranscriptMode::reading);
        indexing.show(first, "c1|all");
        // No task runs between these calls, so each text arrives while the request before it is
        // still waiting.
        for (const auto& text : c.given)
            indexing.view->setText(text, "c1|all");
        // Going back to the text on screen, or to none, leaves nothing to wait for, even though
        // the task queued for the second text has not run. That task still runs below, and its
        // result must not be shown.
        EXPECT_EQ(indexing.view->isIndexing(), c.shown != first && c.shown != nullptr);
        bool newest = c.newestIndexedFirst;
        while (!indexing.indexTasks.empty()) {
            indexing.index(newest);
            // With two tasks waiting, the flag decides which finishes first; the one left is both
            // the oldest and the newest, so the flip changes nothing for it.
            newest = !newest;
            EXPECT_TRUE(indexing.view->text() == c.shown || indexing.view->text() == first)
                << "never a text older than the newest one";
        }
        EXPECT_EQ(indexing.view->text(), c.shown);
        EXPECT_FALSE(indexing.view->isIndexing());
        const int64_t length = c.shown ? c.shown->styled().length() : 0;
        const size_t pieces = indexing.view->paragraphs().size();
        // The last paragraph must end where the text does. An empty index is handled apart,
        // because pieces - 1 would wrap around to a huge unsigned number.
        EXPECT_EQ(pieces == 0 ? 0 : indexing.view->paragraphs().range(pieces - 1).end(), length)
            << "the index is the text's";
    }
}

TEST(TranscriptTextViewIndexing, ATargetOrAJumpAskedForWhileIndexingLandsInTheNewText)
{
    for (const bool jump : {false, true}) {
        SCOPED_TRACE(jump ? "jump to the end" : "a scroll target");
        Indexing indexing(TranscriptMode::reading);
        indexing.show(test::shownText(TranscriptMode::reading, messages(100)), "c1|all");
        // The text on screen ends at message 99, so message 700 exists only in the new one, and a
        // target handled too early could not land on it.
        const U16String payload = messages(1000);
        const auto second = test::shownText(TranscriptMode::reading, payload);
        indexing.view->setText(second, "c2|all");
        const auto wanted = static_cast<int64_t>(payload.find(u"message 700 "));
        if (jump)
            indexing.view->scrollToEnd();
        else
            indexing.view->setScrollTarget(UnitRange{wanted, 11});
        QCoreApplication::processEvents();
        EXPECT_EQ(indexing.consumed, 0) << "not handled in the text on screen";
        indexing.index();
        QCoreApplication::processEvents();
        const QScrollBar* bar = indexing.view->verticalScrollBar();
        if (jump) {
            EXPECT_GT(bar->value(), 10000);
            // The length itself lies past the last unit, so the box asked for is that of the unit
            // before it.
            const std::optional<QRectF> end = indexing.view->rectOf(second->styled().length() - 1);
            ASSERT_TRUE(end);
            EXPECT_GT(end->top(), 0);
            EXPECT_LT(end->bottom(), indexing.view->viewport()->height()) << "the new text's end is in view";
            continue;
        }
        EXPECT_EQ(indexing.consumed, 1);
        const UnitRange shown = *second->docRange({wanted, 11});
        EXPECT_EQ(indexing.view->selection(), shown);
        const std::optional<QRectF> at = indexing.view->rectOf(shown.location);
        ASSERT_TRUE(at);
        EXPECT_GT(at->top(), 0);
        EXPECT_LT(at->bottom(), indexing.view->viewport()->height());
    }
}

// The reader's page leaves the screen while the model's selection is borrowed (a copy from
// the command line shows another conversation meanwhile) and comes back as a new text of the
// same content, whose heights are estimates until laid out. The line the reader saw at the top
// comes back to the same pixel, whether the top stood in a short line or deep in a message
// much taller than its estimate, and stays there while the rest is measured.
TEST(TranscriptTextViewIndexing, APageBackFromABorrowStandsWhereTheReaderLeftIt)
{
    struct Case {
        const char* name;
        TranscriptMode mode;
        int tall;     // the number of a message made long, of wide letters: its lines hold far
                      // fewer letters than the estimate counts on, so it is much taller than estimated
        size_t letters;
        double into;  // where the view's top stands from its top, as a part of its height
        int topInset;
    };
    const Case cases[] = {
        {"reading page, deep in a tall message", TranscriptMode::reading, 500, 3000, 0.8, 60},
        {"reading page, under a tall header", TranscriptMode::reading, 500, 3000, 0.8, 220},
        {"reading page, at a message's top", TranscriptMode::reading, 500, 3000, 0.0, 60},
        {"reading page, a screen above the end", TranscriptMode::reading, 999, 800, -0.2, 60},
        {"raw text, deep in a tall message", TranscriptMode::raw, 500, 3000, 0.8, 60},
        {"raw text, at a message's top", TranscriptMode::raw, 500, 3000, 0.0, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U16String wide;
        // Each turn adds 15 units, so 3000 letters take exactly 200 turns, while 800 stop at 810
        // after 54.
        while (wide.size() < c.letters)
            wide += u" WWWW MMMM WWMM";
        U16String payload = messages(1000);
        const size_t tall = payload.find(u"message " + toUtf16(std::to_string(c.tall)) + u" ");
        // Inserted before the line feed that closes the message, so the message grows and the
        // number of lines in the payload stays the same. The offset in `tall` lies before the
        // insertion and remains valid.
        payload.insert(payload.find(u'\n', tall), wide);
        Indexing indexing(c.mode);
        TranscriptTextView& view = *indexing.view;
        view.setInsets(c.topInset, 96);
        indexing.show(test::shownText(c.mode, payload), "c1|all");
        // The view's top (under the inset) put `into` down the long message.
        const int64_t start = indexing.shownAt(static_cast<int64_t>(tall));
        const int64_t end = indexing.shownAt(static_cast<int64_t>(payload.find(u'\n', tall)) - 1);
        const double height = view.rectOf(end)->bottom() - view.rectOf(start)->top();
        ASSERT_GT(height, 300) << "the message is tall";
        QScrollBar* bar = view.verticalScrollBar();
        // Puts the point `into` down the message right under the inset. With a height of 1000, an
        // inset of 60 and 0.8, the message's top comes to stand at -740; with -0.2 it stands at
        // 260, so the view's top lies in what comes before the message.
        bar->setValue(bar->value() + static_cast<int>(view.rectOf(start)->top() + c.into * height) - c.topInset);
        test::paintShown(view);
        // Four pixels below the inset rather than on its edge, to hit the line that the reader
        // sees first.
        const int64_t first = *view.positionAt(QPointF(view.viewport()->width() / 2.0, c.topInset + 4.0));
        const double firstTop = view.rectOf(first)->top();
        ASSERT_LT(std::abs(firstTop - c.topInset), 40) << "the line at the view's top";
        const int64_t caret = first + 1;
        view.setSelection({caret, 0});

        view.keepPlace();
        indexing.show(test::shownText(c.mode, messages(300)), "c2|all");
        ASSERT_EQ(bar->value(), 0) << "the visited page opens at its top";
        // The borrow ends before the reader's conversation is read again.
        view.endKeepingPlace();
        // A new text object under the old key, though its content is the same. Only its index is
        // made before the first check; the measuring tasks wait until measureAll(), so the place
        // has to hold on estimates first.
        view.setText(test::shownText(c.mode, payload), "c1|all");
        indexing.index();
        test::paintShown(view);
        EXPECT_EQ(view.selection(), (UnitRange{caret, 0})) << "the caret is back";
        EXPECT_NEAR(view.rectOf(first)->top(), firstTop, 1) << "the first screen shows the reader's line where it was";
        indexing.measureAll();
        EXPECT_NEAR(view.rectOf(first)->top(), firstTop, 1) << "once all is measured";
    }
}

}  // namespace
}  // namespace ostrel
