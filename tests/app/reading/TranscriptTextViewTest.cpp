#include "app/reading/TranscriptTextView.h"
#include "app/reading/TranscriptSurface.h"

#include "app/platform/MemoryClipboard.h"
#include "app/readingcore/ReadingDocument.h"
#include "app/readingcore/TranscriptLinks.h"
#include "app/support/Contrast.h"
#include "app/support/EventsUntil.h"
#include "app/support/MenuScheme.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

const char* const transcript = "## 2024-06-01\n9:41 Ann: my code is 12-34 56\n9:42 Me: [redacted] ok\n";

struct Surface {
    std::string payload = transcript;
    int64_t flagged = static_cast<int64_t>(toUtf16(payload).find(u"12-34 56"));
    int64_t redacted = static_cast<int64_t>(toUtf16(payload).find(u"[redacted]"));
    std::shared_ptr<const ColoredTranscript> colored = std::make_shared<const ColoredTranscript>(
        TranscriptColorizer::colorize(toUtf16(payload), {{{redacted, 10}, Redaction{"G7", IntRange{2, 6}}}},
                                      {{{flagged, 8}, SecretCategory::password}}),
        nullptr, std::string("c1"));
    MemoryClipboard clipboard;
    std::vector<UnitRange> redactions;
    std::vector<Redaction> armed;
    int unredacts = 0;
    std::unique_ptr<TranscriptTextView> view;

    explicit Surface(TranscriptMode mode)
    {
        view = std::make_unique<TranscriptTextView>(mode, &clipboard);
        view->resize(900, 600);
        TranscriptTextView::Callbacks callbacks;
        callbacks.redactOutput = [this](UnitRange range) { redactions.push_back(range); };
        callbacks.unredactArm = [this](const Redaction& redaction) { armed.push_back(redaction); };
        callbacks.unredact = [this] { ++unredacts; };
        view->setCallbacks(std::move(callbacks));
        if (mode == TranscriptMode::reading)
            view->setText(ReadingBuilder::build(colored, static_cast<int64_t>(toUtf16(payload).size()), u"Ann", u"",
                                                std::nullopt, {}, 1),
                          "c1|all");
        else
            view->setText(colored, "c1|all");
        view->show();
    }

    // The shown range of a transcript range.
    UnitRange shown(UnitRange output) const { return *view->text()->docRange(output); }
};

TEST(TranscriptTextView, CopiesTheTranscriptTextBehindTheSelectionWithTheMarks)
{
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        Surface surface(mode);
        const int64_t from = surface.flagged;
        const int64_t to = surface.redacted + 10;
        surface.view->setSelection(surface.shown({from, to - from}));
        QTest::keyClick(surface.view.get(), Qt::Key_C, Qt::ControlModifier);
        ASSERT_TRUE(surface.clipboard.readText()) << rawValue(mode);
        EXPECT_EQ(*surface.clipboard.readText(), "12-34 56\n9:42 Me: [redacted]") << rawValue(mode);
        EXPECT_EQ(surface.clipboard.markers.count("org.nspasteboard.TransientType"), 1U);
    }
}

TEST(TranscriptTextView, RedactKeysAskForRedactionsAndUnredaction)
{
    Surface surface(TranscriptMode::reading);
    QTest::keyClick(surface.view.get(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(surface.redactions.empty());
    QTest::keyClick(surface.view.get(), Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(surface.unredacts, 1);
    surface.view->setSelection(surface.shown({surface.flagged, 5}));
    QTest::keyClick(surface.view.get(), Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_EQ(surface.redactions.size(), 1U);
    EXPECT_EQ(surface.redactions[0], (UnitRange{surface.flagged, 5}));
}

TEST(TranscriptTextView, ContextMenuOffersRedactionOnlyWithASelection)
{
    Surface surface(TranscriptMode::raw);
    std::unique_ptr<QMenu> menu(surface.view->makeContextMenu(nullptr));
    EXPECT_NE(menu->actions().front()->text(), QStringLiteral("Redact Selection"));
    surface.view->setSelection({3, 4});
    menu.reset(surface.view->makeContextMenu(nullptr));
    ASSERT_GE(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Redact Selection"));
    EXPECT_EQ(menu->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
}

// The context menu, a window of its own, opens in the scheme of the window it opens from: in
// a dark window, on dark paper.
TEST(TranscriptTextView, TheContextMenuOpensInTheSchemeOfItsWindow)
{
    Surface surface(TranscriptMode::reading);
    test::giveScheme(*surface.view, ColorScheme::dark);
    std::unique_ptr<QMenu> menu(surface.view->makeContextMenu(surface.view.get()));
    const QColor drawnOn = test::openedPaper(*menu, *surface.view);
    EXPECT_EQ(colorSchemeOf(menu.get()), ColorScheme::dark);
    EXPECT_EQ(menu->palette().color(QPalette::Window), surface.view->palette().color(QPalette::Window));
    EXPECT_LT(test::contrastRatio(drawnOn, surface.view->palette().color(QPalette::Window)), 1.5)
        << "the menu is drawn on " << drawnOn.name().toStdString();
}

TEST(TranscriptTextView, ChipClicksRedactOrArmInTranscriptPositions)
{
    Surface surface(TranscriptMode::reading);
    surface.view->clickLink(surface.shown({surface.flagged, 1}).location);
    ASSERT_EQ(surface.redactions.size(), 1U);
    EXPECT_EQ(surface.redactions[0], (UnitRange{surface.flagged, 8}));
    const int64_t chip = surface.shown({surface.redacted, 1}).location + 2;
    surface.view->clickLink(chip);
    ASSERT_EQ(surface.armed.size(), 1U);
    EXPECT_EQ(surface.armed[0], (Redaction{"G7", IntRange{2, 6}}));
    EXPECT_EQ(surface.view->selection(), (UnitRange{chip, 0}));
}

TEST(TranscriptTextView, ShiftKeysExtendTheSelectionByCharacterWordLineAndWhole)
{
    Surface surface(TranscriptMode::raw);
    const U16String shown = surface.view->text()->styled().text;
    const int64_t code = static_cast<int64_t>(shown.find(u"code"));
    const int64_t secondLine = static_cast<int64_t>(shown.find(u"9:42"));
    const auto selected = [&] { return surface.view->shownText(surface.view->selection()).toStdString(); };
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::string selected;
    };
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers word = Qt::ShiftModifier | Qt::ControlModifier;
    // Each step starts from a caret just before "code" on the first message line.
    const std::vector<Step> steps = {
        {Qt::Key_Right, shift, "c"},
        {Qt::Key_Right, word, "code"},
        {Qt::Key_Left, word, "my "},
        {Qt::Key_End, shift, "code is 12-34 56"},
        {Qt::Key_Home, shift, "9:41 Ann: my "},
        {Qt::Key_End, word, toUtf8(shown.substr(code))},
        {Qt::Key_Home, word, toUtf8(shown.substr(0, code))},
    };
    for (const Step& step : steps) {
        surface.view->setSelection({code, 0});
        QTest::keyClick(surface.view.get(), step.key, step.modifiers);
        EXPECT_EQ(selected(), step.selected) << QKeySequence(step.key | step.modifiers).toString().toStdString();
    }
    // Down lands on the next line; Up comes back to the same column.
    surface.view->setSelection({code, 0});
    QTest::keyClick(surface.view.get(), Qt::Key_Down, shift);
    const UnitRange down = surface.view->selection();
    EXPECT_EQ(down.location, code);
    EXPECT_GT(down.end(), secondLine);
    QTest::keyClick(surface.view.get(), Qt::Key_Up, shift);
    EXPECT_EQ(surface.view->selection(), (UnitRange{code, 0}));
    // Repeated steps carry over a line's end.
    surface.view->setSelection({secondLine - 1, 0});
    QTest::keyClick(surface.view.get(), Qt::Key_Right, shift);
    QTest::keyClick(surface.view.get(), Qt::Key_Right, shift);
    EXPECT_EQ(surface.view->selection(), (UnitRange{secondLine - 1, 2}));
}

TEST(TranscriptTextView, ShiftPageKeysExtendTheSelectionAPageAtATimeAndKeepTheCaretInView)
{
    MemoryClipboard clipboard;
    TranscriptTextView view(TranscriptMode::raw, &clipboard);
    U16String text;
    for (int line = 0; line < 300; ++line)
        text += u"9:41 Me: line " + toUtf16(std::to_string(1000 + line)) + u"\n";
    view.setText(std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(text, {}, {}), nullptr,
                                                           std::nullopt),
                 "k");
    view.resize(900, 600);
    view.show();
    const int64_t lineLength = static_cast<int64_t>(text.find(u'\n')) + 1;
    const int64_t start = 5 * lineLength + 9;  // before "line" on the sixth line
    view.setSelection({start, 0});

    QTest::keyClick(&view, Qt::Key_PageDown, Qt::ShiftModifier);
    const UnitRange down = view.selection();
    EXPECT_EQ(down.location, start);
    const int64_t caret = down.end();
    EXPECT_EQ(caret % lineLength, 9) << "the caret keeps its column";
    EXPECT_GT(caret / lineLength, 5 + 20) << "a page is many lines";
    const std::optional<QRectF> box = view.rectOf(caret);
    ASSERT_TRUE(box);
    EXPECT_GE(box->top(), 0);
    EXPECT_LE(box->bottom(), view.viewport()->height()) << "the caret is in view";
    EXPECT_GT(view.scrollOffset(), 0) << "the text moved with the caret";

    QTest::keyClick(&view, Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_GT(view.selection().end(), caret);
    QTest::keyClick(&view, Qt::Key_PageUp, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(view.selection(), (UnitRange{start, 0})) << "back where it began";
}

TEST(TranscriptTextView, ATripleClickSelectsTheParagraph)
{
    Surface surface(TranscriptMode::raw);
    const U16String shown = surface.view->text()->styled().text;
    const int64_t code = static_cast<int64_t>(shown.find(u"code"));
    const std::optional<QRectF> box = surface.view->rectOf(code + 1);
    ASSERT_TRUE(box);
    const QPoint at = box->center().toPoint();
    QTest::mouseDClick(surface.view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(surface.view->shownText(surface.view->selection()).toStdString(), "code");
    QTest::mousePress(surface.view->viewport(), Qt::LeftButton, {}, at, 10);
    QTest::mouseRelease(surface.view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(surface.view->shownText(surface.view->selection()).toStdString(), "9:41 Ann: my code is 12-34 56");
}

TEST(TranscriptTextView, ATargetInTextTheReadingPageDoesNotShowGoesToTheNextShownTextWithoutASelection)
{
    // A find match in the transcript's title line: the page has no text of its own for it.
    const U16String payload = u"# Ann Lee\n## 2024-06-01\n9:41 Ann: hello there\n";
    auto colored = std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(payload, {}, {}), nullptr,
                                                             std::string("c1"));
    MemoryClipboard clipboard;
    TranscriptTextView view(TranscriptMode::reading, &clipboard);
    view.resize(900, 600);
    view.setText(ReadingBuilder::build(colored, static_cast<int64_t>(payload.size()), u"Ann", u"", std::nullopt, {}, 1),
                 "c1|all");
    view.show();
    int consumed = 0;
    TranscriptTextView::Callbacks callbacks;
    callbacks.consumeScrollTarget = [&consumed] { ++consumed; };
    view.setCallbacks(std::move(callbacks));
    view.setScrollTarget(UnitRange{2, 3});
    QCoreApplication::processEvents();
    EXPECT_EQ(consumed, 1);
    const UnitRange selected = view.selection();
    EXPECT_EQ(selected.length, 0) << "nothing on the page stands for the title line";
    const std::optional<UnitRange> behind = view.text()->outputRange(selected);
    ASSERT_TRUE(behind);
    EXPECT_GT(behind->location, static_cast<int64_t>(payload.find(u'\n'))) << "the caret waits at the next shown text";
}

// A page whose size settles after its target landed (a panel opening beside it narrows it,
// its header grows) keeps the target in view, until the reader moves on their own.
TEST(TranscriptTextView, ATargetBroughtIntoViewStaysInViewWhileThePageTakesItsSize)
{
    U16String payload = u"## 2024-06-01\n";
    for (int i = 0; i < 120; ++i)
        payload += u"9:41 Ann: a message long enough to wrap onto more lines once the page is narrow, number " +
                   toUtf16(std::to_string(i)) + u"\n";
    payload += u"9:59 Ann: the last word is zebra\n";
    auto colored = std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(payload, {}, {}), nullptr,
                                                             std::string("c1"));
    const auto target = UnitRange{static_cast<int64_t>(payload.find(u"zebra")), 5};
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        SCOPED_TRACE(rawValue(mode));
        MemoryClipboard clipboard;
        TranscriptTextView view(mode, &clipboard);
        std::vector<std::pair<int, bool>> scrolls;  // offset, and whether by the reader
        TranscriptTextView::Callbacks callbacks;
        callbacks.scrolled = [&scrolls](double offset, bool byReader) {
            scrolls.emplace_back(static_cast<int>(offset), byReader);
        };
        view.setCallbacks(std::move(callbacks));
        view.resize(900, 600);
        if (mode == TranscriptMode::reading)
            view.setText(ReadingBuilder::build(colored, static_cast<int64_t>(payload.size()), u"Ann", u"", std::nullopt,
                                               {}, 1),
                         "c1|all");
        else
            view.setText(colored, "c1|all");
        view.show();
        view.setInsets(40, 100);
        view.setScrollTarget(target);
        QCoreApplication::processEvents();
        const UnitRange selected = view.selection();
        ASSERT_EQ(view.shownText(selected).toStdString(), "zebra");
        auto inView = [&] {
            const std::optional<QRectF> box = view.rectOf(selected.location);
            return box && box->top() >= view.topInset() &&
                   box->bottom() <= view.viewport()->height() - view.bottomInset();
        };
        ASSERT_TRUE(inView());

        const int landed = view.verticalScrollBar()->value();
        scrolls.clear();
        view.resize(420, 600);  // narrower: every message wraps onto more lines
        QCoreApplication::processEvents();
        view.setInsets(160, 100);  // a taller header
        QCoreApplication::processEvents();
        EXPECT_TRUE(inView()) << "the target stays in view";
        // Holding it there is the view's own doing, which folds no header.
        EXPECT_NE(view.verticalScrollBar()->value(), landed) << "the view never had to move";
        const auto readers = std::count_if(scrolls.begin(), scrolls.end(), [](auto s) { return s.second; });
        EXPECT_EQ(readers, 0) << "a scroll to hold the target was told as the reader's";

        // The reader scrolls away: the page stays where they put it.
        scrolls.clear();
        view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        EXPECT_TRUE(!scrolls.empty() && scrolls.back() == std::pair(0, true)) << "the reader's scroll is told as theirs";
        view.resize(400, 600);
        QCoreApplication::processEvents();
        EXPECT_FALSE(inView()) << "the reader's own scroll is kept";
    }
}

// The page's end, once jumped to, stays clear of the action bar's band while the floating
// header grows or shrinks, the last lines are laid out afresh or the window changes its size:
// the newest message never ends up under the bar, and the jump button goes with it.
TEST(TranscriptTextView, TheEndJumpedToStaysAboveTheBottomInsetWhileThePageChangesAroundIt)
{
    U16String payload = u"## 2024-06-01\n";
    for (int i = 0; i < 160; ++i)
        payload += u"9:41 Ann: a message long enough to wrap onto more lines once the page is narrow, number " +
                   toUtf16(std::to_string(i)) + u"\n";
    payload += u"9:59 Ann: the last word is zebra\n";
    auto colored = std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(payload, {}, {}), nullptr,
                                                             std::string("c1"));
    struct Change {
        const char* what;
        std::function<void(TranscriptTextView&)> apply;
    };
    const Change changes[] = {
        {"the header grows", [](TranscriptTextView& view) { view.setInsets(view.topInset() + 150, view.bottomInset()); }},
        {"the header shrinks", [](TranscriptTextView& view) { view.setInsets(view.topInset() - 20, view.bottomInset()); }},
        {"the page narrows", [](TranscriptTextView& view) { view.resize(460, view.height()); }},
        {"the page grows shorter", [](TranscriptTextView& view) { view.resize(view.width(), view.height() - 120); }},
    };
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw})
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(rawValue(mode)) + ": " + change.what);
            MemoryClipboard clipboard;
            TranscriptTextView view(mode, &clipboard);
            std::optional<bool> nearEnd;
            TranscriptTextView::Callbacks callbacks;
            callbacks.nearEndChanged = [&nearEnd](bool near) { nearEnd = near; };
            view.setCallbacks(std::move(callbacks));
            // Measuring is held back, as on a machine too busy to measure ahead.
            std::vector<std::function<void()>> held;
            view.setMeasuringExecutor([&held](std::function<void()> job) { held.push_back(std::move(job)); });
            view.resize(900, 700);
            if (mode == TranscriptMode::reading)
                view.setText(ReadingBuilder::build(colored, static_cast<int64_t>(payload.size()), u"Ann", u"",
                                                   std::nullopt, {}, 1),
                             "c1|all");
            else
                view.setText(colored, "c1|all");
            view.show();
            view.setInsets(200, 96);
            QCoreApplication::processEvents();
            view.scrollToEnd();
            QCoreApplication::processEvents();
            const int64_t last = view.text()->styled().length() - 1;
            const auto endClear = [&] {
                view.viewport()->repaint();
                const std::optional<QRectF> box = view.rectOf(last);
                return box && box->bottom() <= view.viewport()->height() - view.bottomInset() + 0.5;
            };
            ASSERT_TRUE(endClear()) << "the jump left the end under the bar";
            change.apply(view);
            QCoreApplication::processEvents();
            EXPECT_TRUE(endClear()) << "the end went under the bar, at "
                                    << (view.rectOf(last) ? view.rectOf(last)->bottom() : -1) << " in a view "
                                    << view.viewport()->height() << " high";
            EXPECT_EQ(nearEnd, std::optional(true)) << "the jump button came back over the end";
        }
}

TEST(TranscriptTextView, NamesItsForm)
{
    EXPECT_EQ(Surface(TranscriptMode::reading).view->accessibleName(), QStringLiteral("Transcript, reading view"));
    EXPECT_EQ(Surface(TranscriptMode::raw).view->accessibleName(), QStringLiteral("Transcript, raw text"));
}

TEST(TranscriptTextView, AWindowWhoseHandleGoesBeforeItsViewIsTakenDownCleanly)
{
    // As in the main window: the handle is a member of the widget the view is a child of, so
    // it is gone by the time the view is.
    struct Window : QWidget {
        TranscriptSurface handle;
    };
    auto* window = new Window;
    auto* view = new TranscriptTextView(TranscriptMode::reading, nullptr, window);
    view->setSurfaceHandle(&window->handle);
    ASSERT_EQ(window->handle.scrollView.data(), view);
    const QPointer<TranscriptTextView> watcher(view);
    delete window;
    EXPECT_TRUE(watcher.isNull());
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

TEST(TranscriptTextViewAccess, ScreenReadersReadTheShownTextAndSelection)
{
    MemoryClipboard clipboard;
    TranscriptTextView view(TranscriptMode::raw, &clipboard);
    const U16String text = u"9:41 Me: hello\n9:42 Ann: hi";
    view.setText(std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(text, {}, {}), nullptr,
                                                           std::nullopt),
                 "k");
    view.show();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(access, nullptr);
    QAccessibleTextInterface* readable = access->textInterface();
    ASSERT_NE(readable, nullptr);
    EXPECT_EQ(readable->characterCount(), static_cast<int>(text.size()));
    EXPECT_EQ(readable->text(9, 14), QStringLiteral("hello"));
    readable->setSelection(0, 9, 14);
    EXPECT_EQ(view.selection(), (UnitRange{9, 5}));
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Transcript, raw text"));
}

TEST(TranscriptTextViewAccess, ArrowKeysMoveTheCaretThatScreenReadersFollowLineByLineInBothForms)
{
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        Surface surface(mode);
        TranscriptTextView& view = *surface.view;
        QAccessibleTextInterface* readable = QAccessible::queryAccessibleInterface(&view)->textInterface();
        ASSERT_NE(readable, nullptr) << rawValue(mode);
        const int count = readable->characterCount();
        const auto lineAtCaret = [&] {
            int start = 0;
            int end = 0;
            return readable->textAtOffset(readable->cursorPosition(), QAccessible::LineBoundary, &start, &end);
        };
        view.setSelection({0, 0});
        // Down steps from line to line, each read whole, until the last.
        std::vector<QString> lines{lineAtCaret()};
        for (int step = 0; step < 8 && readable->cursorPosition() < count; ++step) {
            const int before = readable->cursorPosition();
            QTest::keyClick(&view, Qt::Key_Down);
            // On the last line Down goes to its end.
            if (readable->cursorPosition() == before || lineAtCaret() == lines.back())
                break;
            EXPECT_EQ(view.selection().length, 0) << rawValue(mode) << ": a plain Down selects nothing";
            lines.push_back(lineAtCaret());
        }
        ASSERT_GE(lines.size(), 2U) << rawValue(mode) << ": Down moves the caret";
        // A reader speaking a line reads it run by run: the runs cover it whole.
        for (int offset : {0, count / 2, count - 1}) {
            int start = -1;
            int end = -1;
            readable->attributes(offset, &start, &end);
            EXPECT_LE(start, offset) << rawValue(mode) << " at " << offset;
            EXPECT_GT(end, offset) << rawValue(mode) << " at " << offset;
        }
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
            return line.contains(QStringLiteral("my code is"));
        })) << rawValue(mode) << ": the message's line is reached";
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_NE(lines[i], lines[i - 1]) << rawValue(mode) << ": each Down reaches a new line";
        for (auto line = lines.rbegin() + 1; line != lines.rend(); ++line) {
            QTest::keyClick(&view, Qt::Key_Up);
            EXPECT_EQ(lineAtCaret(), *line) << rawValue(mode) << ": Up goes back line by line";
        }

        // Keys without Shift move the caret; with it the selection grows from where it was.
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int64_t caret;
            int64_t selected;
        };
        const int64_t at = view.caret();
        const UnitRange line = view.paragraphAround(at);
        const int64_t lineEnd = line.end() - 1;  // before its line break
        const Step steps[] = {
            {Qt::Key_Home, {}, line.location, 0},
            {Qt::Key_Right, {}, line.location + 1, 0},
            {Qt::Key_Right, Qt::ShiftModifier, line.location + 2, 1},
            {Qt::Key_Right, Qt::ShiftModifier, line.location + 3, 2},
            {Qt::Key_Left, {}, line.location + 1, 0},
            {Qt::Key_End, {}, lineEnd, 0},
            {Qt::Key_Home, Qt::ShiftModifier, line.location, lineEnd - line.location},
            {Qt::Key_End, Qt::ControlModifier, count, 0},
            {Qt::Key_Home, Qt::ControlModifier, 0, 0},
        };
        for (const Step& step : steps) {
            QTest::keyClick(&view, step.key, step.modifiers);
            const std::string keys = QKeySequence(step.key | step.modifiers).toString().toStdString();
            EXPECT_EQ(readable->cursorPosition(), step.caret) << rawValue(mode) << ": " << keys;
            EXPECT_EQ(view.selection().length, step.selected) << rawValue(mode) << ": " << keys;
            EXPECT_EQ(readable->selectionCount(), step.selected > 0 ? 1 : 0) << rawValue(mode) << ": " << keys;
        }
    }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// A transcript whose one long message wraps over several lines of a narrow view.
std::unique_ptr<TranscriptTextView> wrappedView(TranscriptMode mode, MemoryClipboard& clipboard)
{
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "lantern" + std::to_string(i) + " ";
    const U16String text = toUtf16("## 2024-06-01\n9:41 Ann: " + words + "end\n9:42 Me: ok\n");
    auto colored = std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(text, {}, {}), nullptr,
                                                             std::string("c1"));
    auto view = std::make_unique<TranscriptTextView>(mode, &clipboard);
    view->resize(320, 600);
    if (mode == TranscriptMode::reading)
        view->setText(ReadingBuilder::build(colored, static_cast<int64_t>(text.size()), u"Ann", u"", std::nullopt, {}, 1),
                      "c1|all");
    else
        view->setText(colored, "c1|all");
    view->show();
    return view;
}

// Runs `check` over the wrapped transcript in each form, the caret at the start of its long
// message, with what a screen reader reads of it and where that message begins.
void inEachForm(const std::function<void(TranscriptTextView& view, QAccessibleTextInterface& readable, int first)>& check)
{
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        SCOPED_TRACE(rawValue(mode));
        MemoryClipboard clipboard;
        const std::unique_ptr<TranscriptTextView> view = wrappedView(mode, clipboard);
        QAccessibleTextInterface* readable = QAccessible::queryAccessibleInterface(view.get())->textInterface();
        ASSERT_NE(readable, nullptr);
        const QString all = readable->text(0, readable->characterCount());
        const int first = static_cast<int>(all.indexOf(QStringLiteral("lantern0")));
        ASSERT_GE(first, 0);
        view->setSelection({first, 0});
        check(*view, *readable, first);
    }
}

// Down inside a wrapped message reaches its next line on screen, which is what a reader
// speaks, not the whole message again; the lines, one after another, make up the message.
TEST(TranscriptTextViewAccess, DownInAWrappedMessageReadsItsNextLineOnScreen)
{
    inEachForm([](TranscriptTextView& view, QAccessibleTextInterface& readable, int first) {
        int start = 0;
        int end = 0;
        const QString paragraph = readable.textAtOffset(first, QAccessible::ParagraphBoundary, &start, &end);
        ASSERT_TRUE(paragraph.contains(QStringLiteral("lantern39")));
        QString joined;
        int lines = 0;
        while (lines < 40) {
            const int caret = readable.cursorPosition();
            const QString line = readable.textAtOffset(caret, QAccessible::LineBoundary, &start, &end);
            EXPECT_LE(start, caret);
            EXPECT_GE(end, caret);
            ASSERT_LT(line.size(), paragraph.size()) << "line " << lines << " is the whole message: " << line.toStdString();
            joined += line;
            ++lines;
            if (line.contains(QStringLiteral("end\n")))
                break;
            QTest::keyClick(&view, Qt::Key_Down);
            int nextStart = 0;
            int nextEnd = 0;
            readable.textAtOffset(readable.cursorPosition(), QAccessible::LineBoundary, &nextStart, &nextEnd);
            ASSERT_EQ(nextStart, end) << "Down reaches the line that follows";
        }
        EXPECT_GE(lines, 3) << "the message wraps";
        EXPECT_TRUE(joined.contains(QStringLiteral("lantern0 lantern1 ")));
        EXPECT_TRUE(joined.endsWith(QStringLiteral("end\n"))) << joined.toStdString();
    });
}

// Ctrl+Right lands at the end of the next word, and the word a reader reads there, as readers
// that step by word ask for it (from a word's start to the next word's), is that word, never
// the space after it.
TEST(TranscriptTextViewAccess, CtrlRightReachesAWordThatScreenReadersReadThere)
{
    inEachForm([](TranscriptTextView& view, QAccessibleTextInterface& readable, int) {
        for (int step = 0; step < 5; ++step) {
            const int before = readable.cursorPosition();
            QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier);
            const int after = readable.cursorPosition();
            ASSERT_GT(after, before);
            const QString passed = readable.text(before, after).trimmed();
            EXPECT_EQ(passed, QStringLiteral("lantern%1").arg(step)) << "the caret stops at a word's end";
            int start = 0;
            int end = 0;
            const QString word = readable.textAtOffset(after, QAccessible::WordBoundary, &start, &end);
            EXPECT_LT(start, after) << "the word the caret stands after, not the separator: '" << word.toStdString()
                                    << "'";
            EXPECT_EQ(word.trimmed(), passed);
            EXPECT_EQ(word, QStringLiteral("lantern%1 ").arg(step)) << "its space goes with it";
            int beforeStart = 0;
            int beforeEnd = 0;
            const QString previous = readable.textBeforeOffset(after, QAccessible::WordBoundary, &beforeStart, &beforeEnd);
            EXPECT_EQ(beforeEnd, start) << previous.toStdString();
            int nextStart = 0;
            int nextEnd = 0;
            const QString next = readable.textAfterOffset(after, QAccessible::WordBoundary, &nextStart, &nextEnd);
            EXPECT_EQ(nextStart, end);
            EXPECT_EQ(next, QStringLiteral("lantern%1 ").arg(step + 1));
        }
    });
}

// Ctrl+Right and Ctrl+Left step from word to word over everything between them, punctuation
// and message breaks included: a reader says what the caret passed over, so a step that passed
// only a colon, a space or an exclamation mark would be read as that separator alone.
TEST(TranscriptTextViewAccess, WordStepsPassAWordEveryTimeAcrossPunctuationAndMessages)
{
    const U16String text = toUtf16("## 2024-06-01\n9:41 Ann: see you at 3!\n9:42 Me: ok, bye.\n9:43 Ann: \u2026 fine!!\n");
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        SCOPED_TRACE(rawValue(mode));
        MemoryClipboard clipboard;
        auto colored = std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(text, {}, {}), nullptr,
                                                                 std::string("c1"));
        TranscriptTextView view(mode, &clipboard);
        view.resize(480, 600);
        if (mode == TranscriptMode::reading)
            view.setText(ReadingBuilder::build(colored, static_cast<int64_t>(text.size()), u"Ann", u"", std::nullopt, {}, 1),
                         "c1|all");
        else
            view.setText(colored, "c1|all");
        view.show();
        QAccessibleTextInterface* readable = QAccessible::queryAccessibleInterface(&view)->textInterface();
        ASSERT_NE(readable, nullptr);
        const QString all = readable->text(0, readable->characterCount());
        const int see = static_cast<int>(all.indexOf(QStringLiteral("see you")));
        ASSERT_GE(see, 0);
        view.setSelection({see, 0});
        const auto hasWord = [](const QString& passed) {
            return std::any_of(passed.begin(), passed.end(), [](QChar c) { return c.isLetterOrNumber(); });
        };
        QStringList words;
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
            for (int step = 0; step < 40; ++step) {
                const int before = readable->cursorPosition();
                QTest::keyClick(&view, key, Qt::ControlModifier);
                const int after = readable->cursorPosition();
                if (after == before)
                    break;
                const QString passed = readable->text(std::min(before, after), std::max(before, after));
                // Past the last word (or before the first) the caret goes to the text's end (or start).
                const bool edge = after == 0 || after == readable->characterCount();
                EXPECT_TRUE(hasWord(passed) || edge) << "a step passed only '" << passed.toStdString() << "'";
                int start = 0;
                int end = 0;
                const QString word = readable->textAtOffset(key == Qt::Key_Right ? after - 1 : after,
                                                            QAccessible::WordBoundary, &start, &end);
                EXPECT_TRUE(hasWord(word)) << "the word at " << after << " is '" << word.toStdString() << "'";
                if (key == Qt::Key_Right)
                    words.append(passed.trimmed());
            }
        }
        EXPECT_EQ(readable->cursorPosition(), 0) << "Ctrl+Left goes back to the start";
        // Each step forward, trimmed: the word reached with what lay before it.
        EXPECT_EQ(words.join(u'|').toStdString(),
                  mode == TranscriptMode::reading ? "see|you|at|3|!\nMe|9|:42|ok|, bye|.\nAnn|9|:43|\u2026 fine|!!"
                                                  : "see|you|at|3|!\n9|:42|Me|: ok|, bye|.\n9|:43|Ann|: \u2026 fine|!!");
    }
}

// A word step tells screen readers where the caret went before anything else happens (the
// page scrolling after the caret, the page hearing of the selection), in a notice that carries
// the caret's offset, and tells them nothing of a selection where there is none before or after,
// as Qt's own text box does. Orca tells a step by word from a step by character by the keys held
// when it takes the caret's move in: every notice ahead of the move, and every call into a view
// still busy scrolling, lets it take the move after Ctrl was let go, and it then reads the
// character at the caret (a colon, a tab, a blank) instead of the word.
TEST(TranscriptTextViewAccess, AWordStepTellsReadersOfTheCaretFirstAndOfNoSelectionWhereThereIsNone)
{
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        SCOPED_TRACE(rawValue(mode));
        MemoryClipboard clipboard;
        QWidget window;
        const std::unique_ptr<TranscriptTextView> view = wrappedView(mode, clipboard);
        view->setParent(&window);
        window.resize(340, 160);
        view->setGeometry(0, 0, 320, 140);
        window.show();
        QApplication::setActiveWindow(&window);
        view->setFocus();
        ASSERT_TRUE(view->hasFocus());
        std::vector<std::string> happened;
        TranscriptTextView::Callbacks callbacks;
        callbacks.selectionChanged = [&happened](UnitRange) { happened.emplace_back("page"); };
        callbacks.scrolled = [&happened](double, bool) { happened.emplace_back("scrolled"); };
        view->setCallbacks(std::move(callbacks));
        view->setReaderNotify([&happened](QAccessibleEvent& event) {
            if (event.type() == QAccessible::TextCaretMoved)
                happened.push_back("caret " +
                                   std::to_string(static_cast<QAccessibleTextCursorEvent&>(event).cursorPosition()));
            else
                happened.emplace_back("selection");
        });
        QAccessibleTextInterface* readable = QAccessible::queryAccessibleInterface(view.get())->textInterface();
        const QString all = readable->text(0, readable->characterCount());
        const int first = static_cast<int>(all.indexOf(QStringLiteral("lantern0")));
        ASSERT_GE(first, 0);
        view->setSelection({first, 0});
        const auto wordy = [&all](int at) { return at >= 0 && at < all.size() && all[at].isLetterOrNumber(); };
        bool scrolled = false;
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
            for (int step = 0; step < 30; ++step) {
                happened.clear();
                QTest::keyClick(view.get(), key, Qt::ControlModifier);
                const int caret = static_cast<int>(view->caret());
                ASSERT_FALSE(happened.empty()) << "step " << step << " is told";
                EXPECT_EQ(happened.front(), "caret " + std::to_string(caret)) << "step " << step << " is told first";
                EXPECT_EQ(std::count(happened.begin(), happened.end(), "selection"), 0)
                    << "step " << step << " tells of no selection";
                // The word a reader asks for there, by word boundary, is the word the caret reached.
                int start = 0;
                int end = 0;
                if (key == Qt::Key_Right) {
                    EXPECT_TRUE(wordy(caret - 1) && !wordy(caret)) << "Ctrl+Right stops at a word's end, " << caret;
                    readable->textAtOffset(caret - 1, QAccessible::WordBoundary, &start, &end);
                    EXPECT_TRUE(start < caret && caret <= end && !wordy(start - 1)) << start << "-" << end;
                } else {
                    EXPECT_TRUE(wordy(caret) && !wordy(caret - 1)) << "Ctrl+Left stops at a word's start, " << caret;
                    readable->textAtOffset(caret, QAccessible::WordBoundary, &start, &end);
                    EXPECT_EQ(start, caret);
                    EXPECT_TRUE(end > caret && wordy(end - 2)) << start << "-" << end;
                }
                scrolled = scrolled || std::count(happened.begin(), happened.end(), "scrolled") > 0;
            }
        }
        EXPECT_TRUE(scrolled) << "the steps took the page along";

        // A selection made by words is told, after the caret's move.
        happened.clear();
        QTest::keyClick(view.get(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_GE(happened.size(), 2U);
        EXPECT_EQ(happened[0], "caret " + std::to_string(view->caret()));
        EXPECT_EQ(happened[1], "selection");
        view->setReaderNotify([](QAccessibleEvent&) {});
    }
}

// The meta line under the title breaks only between its pieces (after a dot), never inside
// one: "1 not shown" and "37 reactions" stay whole on a narrow page, and a date range too
// long for the line breaks at its " to ".
// Screen readers speak every change of a text's selection, focused or not: Find moving the
// selection from match to match while the keyboard is in its field would be read as "you,
// unselected, you, selected" before each match, and each letter typed as the fragment it
// selects. The view tells readers of its selection and caret only while it has the keyboard,
// and once more as it takes it, so that they know where it stands.
TEST(TranscriptTextViewAccess, TheSelectionIsToldToReadersOnlyWhileTheViewHasTheKeyboard)
{
    MemoryClipboard clipboard;
    QWidget window;
    auto* field = new QLineEdit(&window);
    const std::unique_ptr<TranscriptTextView> view = wrappedView(TranscriptMode::reading, clipboard);
    view->setParent(&window);
    window.resize(400, 700);
    view->setGeometry(0, 40, 320, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    struct Told {
        QAccessible::Event type;
        int start;
        int end;
    };
    std::vector<Told> told;
    view->setReaderNotify([&told](QAccessibleEvent& event) {
        if (event.type() == QAccessible::TextSelectionChanged) {
            const auto& selection = static_cast<QAccessibleTextSelectionEvent&>(event);
            told.push_back({event.type(), selection.selectionStart(), selection.selectionEnd()});
        } else {
            told.push_back({event.type(), -1, -1});
        }
    });
    QAccessibleTextInterface* readable = QAccessible::queryAccessibleInterface(view.get())->textInterface();
    const QString all = readable->text(0, readable->characterCount());
    const int first = static_cast<int>(all.indexOf(QStringLiteral("lantern3")));
    const int second = static_cast<int>(all.indexOf(QStringLiteral("lantern7")));
    ASSERT_GE(first, 0);

    // The keyboard in a find field: the matches are selected one after another, silently.
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    for (const int at : {first, second}) {
        view->setSelection({at, 8});
        EXPECT_EQ(readable->text(at, at + 8).toStdString(), at == first ? "lantern3" : "lantern7");
    }
    EXPECT_TRUE(told.empty()) << told.size() << " notices while the keyboard is elsewhere";

    // The keyboard comes back: the focus names the view, and its selection is read from the
    // text, where it stands on the last match; no notice of it talks over the focus.
    view->setFocus();
    ASSERT_TRUE(view->hasFocus());
    EXPECT_TRUE(told.empty()) << told.size() << " notices as the view takes the keyboard";
    int start = -1;
    int end = -1;
    readable->selection(0, &start, &end);
    EXPECT_EQ(start, second);
    EXPECT_EQ(end, second + 8);

    // With the keyboard, every change is told.
    told.clear();
    view->setSelection({first, 8});
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [](const Told& t) { return t.type == QAccessible::TextSelectionChanged; }), 1);
    view->setReaderNotify([](QAccessibleEvent&) {});
}

TEST(TranscriptTextView, TheMetaLineBreaksOnlyBetweenItsPieces)
{
    const U16String meta = u"January 18, 2020 to December 31, 2024  \u00B7  708 messages  \u00B7  1 not shown  \u00B7  "
                           u"37 reactions";
    const std::vector<U16String> pieces = {u"January 18, 2020", u"to December 31, 2024", u"December 31, 2024",
                                           u"708 messages", u"1 not shown", u"37 reactions"};
    Surface surface(TranscriptMode::reading);
    surface.view->setText(ReadingBuilder::build(surface.colored, static_cast<int64_t>(toUtf16(surface.payload).size()),
                                                u"Band practice", meta, std::nullopt, {}, 1),
                          "c1|all");
    for (const int width : {180, 300, 420, 520}) {
        SCOPED_TRACE(testing::Message() << width << " points wide");
        surface.view->resize(width, 600);
        QCoreApplication::processEvents();
        bool seen = false;
        surface.view->eachShownParagraph(
            0, surface.view->viewport()->height(), [&](UnitRange, const QTextLayout& layout, QPointF) {
                const U16String text = toUtf16(layout.text().toStdString());
                if (text.find(u"708") == U16String::npos)
                    return true;
                seen = true;
                for (int i = 0; i < layout.lineCount(); ++i) {
                    const QTextLine line = layout.lineAt(i);
                    // Each line begins with a piece, or with the separator's dot it wrapped at.
                    U16String head = text.substr(static_cast<size_t>(line.textStart()));
                    while (!head.empty() && (head.front() == u'\u00B7' || head.front() == u' ' ||
                                             head.front() == u'\u00A0' || head.front() == u'\n'))
                        head.erase(0, 1);
                    for (char16_t& unit : head)
                        if (unit == u'\u00A0')
                            unit = u' ';
                    const bool atPiece = std::any_of(pieces.begin(), pieces.end(), [&](const U16String& piece) {
                        return head.compare(0, piece.size(), piece) == 0;
                    });
                    EXPECT_TRUE(atPiece) << "line " << i << " begins mid-phrase: " << toUtf8(head);
                }
                return false;
            });
        EXPECT_TRUE(seen) << "the meta line is on screen";
    }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// Ctrl+Home brings the page to its very top, the room above the first line included, and
// Ctrl+End to its very end, on either page and under the page's floating header.
TEST(TranscriptTextView, CtrlHomeAndEndReachTheVeryTopAndEnd)
{
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        SCOPED_TRACE(rawValue(mode));
        Surface surface(mode);
        std::string lines;
        for (int i = 0; i < 400; ++i)
            lines += "9:41 Ann: a line of a long conversation\n";
        const U16String payload = toUtf16("# Ann Lee\n## 2024-06-01\n" + lines);
        auto colored = std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(payload, {}, {}),
                                                                 nullptr, std::string("c2"));
        if (mode == TranscriptMode::reading)
            surface.view->setText(ReadingBuilder::build(colored, static_cast<int64_t>(payload.size()), u"Ann Lee",
                                                        u"June 1, 2024", std::nullopt, {}, 1),
                                  "c2|all");
        else
            surface.view->setText(colored, "c2|all");
        // As the page gives them: the text starts under the header and ends above the fade.
        surface.view->setInsets(116, 32);
        surface.view->setCoveredTop(112);
        ASSERT_TRUE(test::processEventsUntil([&] { return !surface.view->isIndexing(); }));
        QScrollBar* bar = surface.view->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 1000);
        bar->setValue(bar->maximum() / 2);
        QTest::keyClick(surface.view.get(), Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(bar->value(), 0) << "short of the top";
        QTest::keyClick(surface.view.get(), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(bar->value(), bar->maximum()) << "short of the end";
        QTest::keyClick(surface.view.get(), Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(bar->value(), 0) << "selecting to the start";
    }
}

}  // namespace
}  // namespace ostrel
