/*
 * Checks what a reader sees when a TranscriptView is given new content: whether a page cross-fades
 * or is swapped, whether the scroll position and measured heights survive, and whether the
 * floating controls fade, draw their symbol and have enough contrast. The motion tests share a
 * fixture that hands out a view already showing a first page; they then call setText or setActions
 * and read opacities while stepping an animation clock by hand. The place tests queue the
 * surface's measuring tasks and run them on demand, so layout work happens only between chosen
 * checks. The drawing tests turn on instant motion and examine pixels grabbed from the widgets.
 * Motion settings outlive a view, so tests put them back.
 */
#include "app/reading/TranscriptView.h"

#include "app/platform/MemoryClipboard.h"
#include "app/reading/TranscriptTextView.h"
#include "app/readingcore/ReadingDocument.h"
#include "app/style/ColorScheme.h"
#include "app/style/Motion.h"
#include "app/support/AnimationClock.h"
#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"
#include "app/support/ShownScreen.h"
#include "app/support/ShownText.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <deque>
#include <functional>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The two pages differ only in the code Ann sends, so finding "[redacted]" in the installed text
// proves that the second page has replaced the first.
const U16String before = u"## 2024-06-01\n9:41 Ann: my code is 12-34 56\n9:42 Me: ok\n";
const U16String after = u"## 2024-06-01\n9:41 Ann: my code is [redacted]\n9:42 Me: ok\n";

// Reduce Motion is a setting outside the view, so it is cleared both before and after each test; a
// case that turns it on cannot then change the outcome of the next test.
class TranscriptViewMotion : public testing::Test {
protected:
    void SetUp() override { Motion::setReduceMotion(false); }
    void TearDown() override { Motion::setReduceMotion(false); }

    // Gives back a visible view that already holds the `before` page under the key "c1|all". A
    // cross-fade needs an old page on screen, so a test's own setText is the second one the view
    // gets.
    std::unique_ptr<TranscriptView> shown(TranscriptMode mode)
    {
        // The view is handed the address of the fixture's clipboard. The tests keep the view in a
        // local variable, so it is gone before the clipboard is.
        auto view = std::make_unique<TranscriptView>(mode, &clipboard);
        view->resize(800, 600);
        view->show();
        view->setText(test::shownText(mode, before), "c1|all");
        return view;
    }

    test::AnimationClock clock;
    MemoryClipboard clipboard;
};

TEST_F(TranscriptViewMotion, ANewVersionOfTheSameReadingPageCrossFadesOverTheOldOne)
{
    // `key` and `reduceMotion` apply to the second setText. Each row that must not fade differs
    // from the first row in one thing only, so a failure points at the condition that was missed.
    struct Case {
        const char* name;
        TranscriptMode mode;
        const char* key;
        bool reduceMotion;
        bool fades;
    };
    const Case cases[] = {
        {"same page again", TranscriptMode::reading, "c1|all", false, true},
        {"another conversation or range", TranscriptMode::reading, "c2|all", false, false},
        {"the raw text is swapped whole", TranscriptMode::raw, "c1|all", false, false},
        {"Reduce Motion", TranscriptMode::reading, "c1|all", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto view = shown(c.mode);
        // Set after the first page is in, so that only the second setText is affected. The row
        // with Reduce Motion comes last, which means every first page here is installed with
        // motion on.
        Motion::setReduceMotion(c.reduceMotion);
        view->setText(test::shownText(c.mode, after), c.key);
        // Checked for the rows without a fade too: the fade is only a picture over the new page
        // and must never delay the text itself.
        EXPECT_EQ(view->surface()->text()->styled().text.find(u"[redacted]") != U16String::npos, true)
            << "the new text is installed at once";
        if (!c.fades) {
            EXPECT_FALSE(view->crossFadeOpacity());
            continue;
        }
        // Stops the test if there is no fade, since the next line reads through the optional.
        ASSERT_TRUE(view->crossFadeOpacity());
        EXPECT_DOUBLE_EQ(*view->crossFadeOpacity(), 1) << "the old page covers the new one at first";
        // 40 of 160 milliseconds is a quarter of the fade. A straight line would leave the old
        // page at 0.75, so the bound of 0.5 below also tells an eased curve from a linear one.
        clock.advance(40);
        ASSERT_TRUE(view->crossFadeOpacity());
        // The curve eases out: a quarter of the way in, most of the old page is gone.
        EXPECT_LT(*view->crossFadeOpacity(), 0.5);
        EXPECT_GT(*view->crossFadeOpacity(), 0);
        // 40 + 130 = 170 milliseconds, 10 past the end of the fade, when the opacity must be empty
        // and not merely 0.
        clock.advance(130);
        EXPECT_FALSE(view->crossFadeOpacity()) << "gone after 0.16 seconds";
    }
}

TEST_F(TranscriptViewMotion, ANewVersionIndexedOnAnotherThreadCrossFadesWhenItIsSwappedIn)
{
    const auto view = shown(TranscriptMode::reading);
    // Indexing tasks are only queued here, so the test can look at the view between the request
    // for a new page and its arrival.
    std::deque<std::function<void()>> tasks;
    view->surface()->setIndexingExecutor([&tasks](std::function<void()> task) { tasks.push_back(std::move(task)); },
                                         0);
    view->setText(test::shownText(TranscriptMode::reading, after), "c1|all");
    ASSERT_EQ(tasks.size(), 1U);
    EXPECT_FALSE(view->crossFadeOpacity()) << "nothing fades while the page on screen is still the old one";
    // The task is run by hand on the test's own thread, and pending events are processed before
    // the swap is checked.
    tasks.front()();
    QCoreApplication::processEvents();
    EXPECT_NE(view->surface()->text()->styled().text.find(u"[redacted]"), U16String::npos);
    ASSERT_TRUE(view->crossFadeOpacity());
    EXPECT_DOUBLE_EQ(*view->crossFadeOpacity(), 1) << "the old page covers the new one as it comes in";
}

TEST_F(TranscriptViewMotion, TheFloatingControlsFadeInAndOut)
{
    // Both moments count from the start of a fade, so the second step is `end - middle`: 20 then
    // 150 milliseconds for the normal fade, 100 then 110 under Reduce Motion. With Reduce Motion
    // the controls still fade, unlike the page.
    struct Case {
        const char* name;
        bool reduceMotion;
        qint64 middle;  // a moment inside the fade
        qint64 end;     // the fade is over
    };
    for (const Case& c : {Case{"fade", false, 20, 170}, Case{"Reduce Motion", true, 100, 210}}) {
        SCOPED_TRACE(c.name);
        const auto view = shown(TranscriptMode::reading);
        Motion::setReduceMotion(c.reduceMotion);
        TranscriptActions actions;
        actions.redactButtonTitle = "Redact";
        view->setActions(actions);
        // The control that is meant to show is named at once, while its opacity is still 0. The
        // two answers must be read apart: one is the target, the other what is drawn at this
        // moment.
        EXPECT_EQ(view->shownControl(), FloatingControl::redact);
        EXPECT_DOUBLE_EQ(view->controlOpacity(FloatingControl::redact), 0) << "it comes in from clear";
        clock.advance(c.middle);
        EXPECT_GT(view->controlOpacity(FloatingControl::redact), 0.1);
        EXPECT_LT(view->controlOpacity(FloatingControl::redact), 0.95);
        clock.advance(c.end - c.middle);
        EXPECT_DOUBLE_EQ(view->controlOpacity(FloatingControl::redact), 1);

        // The Redact button gives way to the note: one fades out while the other fades in.
        actions.redactButtonTitle.reset();
        // The same `actions` object is used again, so the title had to be cleared first; otherwise
        // the button and the note would both be asked for.
        actions.redactNote = "Select text inside one message.";
        view->setActions(actions);
        EXPECT_EQ(view->shownControl(), FloatingControl::note);
        EXPECT_DOUBLE_EQ(view->controlOpacity(FloatingControl::redact), 1) << "removing it does not cut it";
        // Partway through, both controls must be above 0. This fails if the note waits for the
        // button to be gone or the button vanishes on the change.
        clock.advance(c.middle);
        EXPECT_GT(view->controlOpacity(FloatingControl::redact), 0);
        EXPECT_GT(view->controlOpacity(FloatingControl::note), 0);
        clock.advance(c.end - c.middle);
        EXPECT_DOUBLE_EQ(view->controlOpacity(FloatingControl::redact), 0);
        EXPECT_DOUBLE_EQ(view->controlOpacity(FloatingControl::note), 1);
    }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// Builds 400 numbered messages under one day heading, far taller than a 600-pixel view. The
// speaker's name is in each message, so pages for two names differ throughout, and each number
// occurs once as a message number, so a test can pick out a single line.
U16String longPage(const char16_t* who)
{
    U16String text = u"## 2024-06-01\n";
    for (int line = 0; line < 400; ++line)
        text += u"9:41 " + U16String(who) + u": message number " + toUtf16(std::to_string(line)) +
                u" with a few more words\n";
    return text;
}

// Measures the pieces of a view's text when the test says so and hands the heights over slice
// by slice, so that nothing arrives between what a test reads before and after a change.
class ManualMeasuring {
public:
    // The executor captures this object's address and puts each task in its queue. A copy would
    // have a queue of its own that the surface never fills.
    explicit ManualMeasuring(TranscriptTextView& surface) : surface_(surface)
    {
        surface.setMeasuringExecutor([this](std::function<void()> task) { tasks_.push_back(std::move(task)); });
    }

    // After the queue has been drained, an empty queue means the surface has asked for no new
    // measuring since.
    bool idle() const { return tasks_.empty(); }

    // Counts the surface's exact heights. Tests compare the count with paragraphs().size(): equal
    // numbers mean no paragraph is still placed by an estimate.
    size_t exactHeights() const { return test::exactHeights(surface_); }

    // Runs the queued tasks through the helper, then processes events, so that results delivered
    // by the event loop are in before the caller reads a height or an offset.
    void measureEverything()
    {
        test::measureEverything(surface_, tasks_);
        QCoreApplication::processEvents();
    }

private:
    TranscriptTextView& surface_;
    std::deque<std::function<void()>> tasks_;
};

TEST(TranscriptViewPlace, ThePageOnScreenGivenAgainUnderAnotherKeyStaysUntilItsSuccessorComes)
{
    // While another conversation is read, the page before stays on screen and comes back
    // under the new conversation's key: it keeps its place and its measured heights, and the
    // next conversation's page then replaces it whole, at its top.
    Motion::setReduceMotion(false);
    MemoryClipboard clipboard;
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        SCOPED_TRACE(mode == TranscriptMode::reading ? "reading" : "raw");
        TranscriptView view(mode, &clipboard);
        TranscriptTextView& surface = *view.surface();
        ManualMeasuring measuring(surface);
        view.resize(800, 600);
        view.show();
        // Kept in a variable because the same page object is given twice, first under "c1|all" and
        // then under "c2|all".
        const std::shared_ptr<const SurfaceText> previous = test::shownText(mode, longPage(u"Ann"));
        view.setText(previous, "c1|all");
        // Measured before scrolling so that the halfway point is taken from a settled scroll
        // range. The second pass after the scroll drains what the move may have queued, so a task
        // seen later can only come from the next setText.
        measuring.measureEverything();
        surface.verticalScrollBar()->setValue(surface.verticalScrollBar()->maximum() / 2);
        measuring.measureEverything();
        const double offset = surface.scrollOffset();
        ASSERT_GT(offset, 1000) << "the reader is well into the page";
        ASSERT_EQ(measuring.exactHeights(), surface.paragraphs().size());

        view.setText(previous, "c2|all");
        QCoreApplication::processEvents();
        // Compared exactly, without a tolerance: no height changes, so the offset has no reason to
        // move even by a rounding error.
        EXPECT_EQ(surface.scrollOffset(), offset) << "the page before keeps its place";
        EXPECT_TRUE(measuring.idle()) << "nothing of the page before is measured again";
        EXPECT_EQ(measuring.exactHeights(), surface.paragraphs().size());

        const std::shared_ptr<const SurfaceText> next = test::shownText(mode, longPage(u"Bo"));
        // The key equals the one in the call before, yet this is not a new version of the same
        // page. What is on screen was first given under "c1|all", so comparing only the latest two
        // keys would wrongly keep the offset and cross-fade.
        view.setText(next, "c2|all");
        QCoreApplication::processEvents();
        // Compares shared pointers, so it is this very page object that must be installed and not
        // one with equal text.
        EXPECT_EQ(surface.text(), next) << "the next page is installed";
        EXPECT_EQ(surface.scrollOffset(), 0) << "another conversation opens at its top";
        EXPECT_FALSE(view.crossFadeOpacity()) << "another conversation is swapped, not cross-faded";
    }
}

TEST(TranscriptViewPlace, ANewVersionOfTheSamePageKeepsTheReadersPlace)
{
    MemoryClipboard clipboard;
    const U16String first = longPage(u"Ann");
    U16String second = first;
    // "number 200" and "[redacted]" are both 10 units long. The replacement therefore moves no
    // later text, and a position read before the change can be compared with one read after it.
    const size_t at = second.find(u"number 200");
    second.replace(at, 10, u"[redacted]");
    TranscriptView view(TranscriptMode::reading, &clipboard);
    TranscriptTextView& surface = *view.surface();
    ManualMeasuring measuring(surface);
    const auto measureEverything = [&] { measuring.measureEverything(); };
    view.resize(800, 600);
    view.show();
    view.setText(test::shownText(TranscriptMode::reading, first), "c1|all");
    measureEverything();
    surface.verticalScrollBar()->setValue(surface.verticalScrollBar()->maximum() / 2);
    measureEverything();
    const double offset = surface.scrollOffset();
    // The offset alone could stay the same while other words slid under it, so the text position
    // at a fixed point of the surface is noted as well.
    const std::optional<int64_t> topBefore = surface.positionAt(QPointF(100, 100));
    ASSERT_GT(offset, 1000) << "the reader is well into the page";
    view.setText(test::shownText(TranscriptMode::reading, second), "c1|all");
    measureEverything();
    // This page is a new text and is measured again, so the offset may differ by up to 1, unlike
    // the exact match asked for when the same page is given again.
    EXPECT_NEAR(surface.scrollOffset(), offset, 1);
    EXPECT_EQ(surface.positionAt(QPointF(100, 100)), topBefore);
}

// The note's words are all in the font it is set in, and its symbol is drawn beside them:
// a character the font lacks would show as an empty box.
TEST_F(TranscriptViewMotion, TheRedactNoteDrawsItsSymbolAndOnlyCharactersItsFontHas)
{
    // No clock is stepped in this test, so the fade is made instant to have the note settled when
    // it is grabbed. TearDown resets only Reduce Motion, so the last line turns this off.
    Motion::setInstant(true);
    const auto view = shown(TranscriptMode::reading);
    TranscriptActions actions;
    actions.redactNote = "Select text inside one message.";
    view->setActions(actions);
    QLabel* note = nullptr;
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("Select text inside one message.")))
            note = label;
    ASSERT_NE(note, nullptr);
    const QFontMetrics metrics(note->font());
    for (const char32_t character : note->text().toUcs4())
        EXPECT_TRUE(QChar::isSpace(character) || metrics.inFontUcs4(character)) << "U+" << std::hex << static_cast<unsigned>(character);

    // The symbol sits in the room before the words: ink there, in the note's text colour.
    const QImage image = note->grab().toImage();
    // The ground colour is taken near the right edge at mid-height, away from the symbol on the
    // left.
    const QColor ground = image.pixelColor(image.width() - 4, image.height() / 2);
    // Counts pixels in columns 8 to 27 whose lightness, on a scale of 0 to 255, is more than 60
    // away from the ground. Faint smoothing is ignored, and more than 10 such pixels are needed,
    // so a stray dot does not pass for a symbol.
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 8; x < 28; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            ink += std::abs(pixel.lightness() - ground.lightness()) > 60 ? 1 : 0;
        }
    EXPECT_GT(ink, 10);
    Motion::setInstant(false);
}

// The floating Redact button writes white words on its fill at 4.5:1, and the Unredact
// button's edge shows at 3:1 on the page behind it, in either scheme.
TEST_F(TranscriptViewMotion, TheFloatingButtonsReadAndShowTheirEdgesInEitherScheme)
{
    Motion::setInstant(true);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const auto view = shown(TranscriptMode::reading);
        test::giveScheme(*view, scheme);
        const char* name = scheme == ColorScheme::dark ? "dark" : "light";
        for (const bool redact : {true, false}) {
            // Made afresh for each button, so only one of the two titles is set at a time.
            TranscriptActions actions;
            (redact ? actions.redactButtonTitle : actions.unredactButtonTitle) = redact ? "Redact" : "Unredact";
            view->setActions(actions);
            QCoreApplication::processEvents();
            QPushButton* button = nullptr;
            for (QPushButton* candidate : view->findChildren<QPushButton*>())
                if (candidate->isVisible() && candidate->text().contains(QLatin1String(redact ? "Redact" : "Unredact")) &&
                    (redact ? !candidate->text().contains(QLatin1String("Unredact")) : true))
                    button = candidate;
            ASSERT_NE(button, nullptr) << name;
            const QImage picture = view->grab().toImage();
            // The picture is of the whole view, because the edge has to be judged against the page
            // behind it. The button's rectangle is therefore mapped into the view's coordinates.
            const QRect area(button->mapTo(view.get(), QPoint(0, 0)), button->size());
            if (redact) {
                // The inset of 12 pixels at the sides and 6 above and below keeps the button's
                // edge and the page out of the sample, leaving the words and their fill.
                const double words = test::inkContrast(picture.copy(area.adjusted(12, 6, -12, -6)));
                EXPECT_GE(words, 4.5) << name << ": Redact reads at " << words << ":1";
            } else {
                // Along the middle row, from the page beside the button across its edge.
                const QColor page = picture.pixelColor(area.left() - 4, area.center().y());
                // Starts at 1, the ratio of two equal colours. The strongest of the first three
                // columns counts, so an edge that is blended in its outermost column can still
                // reach 3:1.
                double edge = 1;
                for (int x = area.left(); x < area.left() + 3; ++x)
                    edge = std::max(edge, test::contrastRatio(picture.pixelColor(x, area.center().y()), page));
                EXPECT_GE(edge, 3.0) << name << ": Unredact's edge shows at " << edge << ":1";
            }
        }
    }
    Motion::setInstant(false);
}

}  // namespace
}  // namespace ostrel
