/*
 * Drives a real prompt field with key presses, clipboard pastes, mime data, input method events
 * and undo, then checks its text, character count, beeps, history, line breaks and focus. The
 * fixture shows the field between two line edits and records what it reports through its
 * callbacks. Most cap and history tests first call `start`, which gives a text of known length,
 * places the caret and clears those records, and then make a change and compare. The wrapping
 * tests read where the field's lines start and compare that with a separate layout of the same
 * paragraphs, so the expected breaks do not come from the field itself.
 */
#include "app/prompts/PromptField.h"

#include "app/prompts/PromptCap.h"
#include "app/support/AppTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The field with its drop and paste entry open to the test.
class Field : public PromptField {
public:
    Field() : PromptField(QStringLiteral("Prompt")) {}
    using PromptField::insertFromMimeData;
};

class PromptFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        field = new Field;
        field->setParent(&window);  // the focus chain follows the order of parenting
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        field->beep = [this] { ++beeps; };
        // Keeps the last text the field reported, so a test can tell a change the host was told of
        // from one that only reached the screen.
        field->onTextEdited = [this](const QString& text) { written = text; };
        window.show();
        // Qt gives keyboard focus only inside the active window, so without this the field would
        // not take the focus asked for next.
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }
    // `count` letters with the caret at the end, or a selection of `selected` before it.
    void start(qsizetype count, int selected = 0)
    {
        // Goes in through `setText`, which does not apply the cap, so a test can also start above
        // the limit. The caret then moves to the end, and for a selection on to its front while
        // the anchor stays at the end. The records are reset last, so nothing the preparation sets
        // off is counted against the test.
        field->setText(QString(count, QLatin1Char('a')));
        QTextCursor cursor = field->textCursor();
        cursor.movePosition(QTextCursor::End);
        if (selected > 0)
            cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, selected);
        field->setTextCursor(cursor);
        beeps = 0;
        written = field->text();  // what the host holds
    }
    // Counts the text afresh on each call instead of asking the field for its own count, so the
    // two can be checked against each other.
    size_t characters() const { return PromptCap::count(field->text()); }

    // Owns the three widgets below as its children and deletes them with itself, so the tests
    // never delete them.
    QWidget window;
    QLineEdit* before = nullptr;
    Field* field = nullptr;
    QLineEdit* after = nullptr;
    int beeps = 0;
    QString written;
};

TEST_F(PromptFieldTest, EveryWayOfInsertingPassesTheCap)
{
    // `start` and `selected` go to the fixture's `start`, `change` is the one action under test,
    // and `expected` and `beeps` are the character count and number of beeps after it.
    struct Case {
        const char* what;
        qsizetype start;
        int selected;
        std::function<void(Field&)> change;
        size_t expected;
        int beeps;
    };
    // Returns an action that runs later, in the loop over the cases. The text is captured by value
    // at both levels, so the action still holds it when it runs.
    const auto paste = [](QString text) {
        return [text](Field& f) {
            QApplication::clipboard()->setText(text);
            f.paste();
        };
    };
    // Calls the entry Qt uses for both drops and pastes, without the clipboard or a simulated
    // drag. The mime data lives only for the call.
    const auto drop = [](QString text) {
        return [text](Field& f) {
            QMimeData data;
            data.setText(text);
            f.insertFromMimeData(&data);
        };
    };
    // The event is sent, not posted, so it is handled before the call returns and may live on the
    // stack.
    const auto commit = [](QString text) {
        return [text](Field& f) {
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(&f, &event);
        };
    };
    const auto type = [](QString text) { return [text](Field& f) { QTest::keyClicks(&f, text); }; };
    // Three emoji held together by two zero-width joiners: 8 UTF-16 units, but one character to
    // the cap. Pasted at 3,999 it makes exactly 4,000, so it must go in whole and without a beep.
    const QString family = QStringLiteral("👨‍👩‍👧");
    // The limit is 4,000 and a selection is taken off before the room is reckoned. At 3,990 a
    // paste of 25 has room for 10, so 10 go in and the field beeps once. With 5 selected at 4,000
    // the room is 5, so 5 of 8 go in. One letter typed over one selected letter fits exactly and
    // is silent. A line break counts as a character, so Return at the limit is refused.
    const Case cases[] = {
        {"paste 25 at 3,990", 3990, 0, paste(QString(25, QLatin1Char('b'))), 4000, 1},
        {"drop 25 at 3,990", 3990, 0, drop(QString(25, QLatin1Char('b'))), 4000, 1},
        {"type at the limit", 4000, 0, type(QStringLiteral("b")), 4000, 1},
        {"paste 8 over 5 at the limit", 4000, 5, paste(QStringLiteral("12345678")), 4000, 1},
        {"type over a selection at the limit", 4000, 1, type(QStringLiteral("z")), 4000, 0},
        {"an input method's commit", 3999, 0, commit(QStringLiteral("xy")), 4000, 1},
        {"an emoji family fits in one place", 3999, 0, paste(family), 4000, 0},
        {"Return at the limit", 4000, 0, [](Field& f) { QTest::keyClick(&f, Qt::Key_Return); }, 4000, 1},
        {"paste well within", 10, 0, paste(QStringLiteral("hello")), 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.start, c.selected);
        c.change(*field);
        EXPECT_EQ(characters(), c.expected);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(written.toStdString(), field->text().toStdString()) << "every change is written back";
    }
    // The count alone cannot tell which 5 of the 8 characters went in. It must be the first ones,
    // in their order.
    start(4000, 5);
    paste(QStringLiteral("12345678"))(*field);
    EXPECT_TRUE(field->text().endsWith(QStringLiteral("12345"))) << field->text().right(10).toStdString();
}

// The field counts its text once per change and the cap works from that count, so a count
// left from before any kind of change would let too much in or refuse what fits.
TEST_F(PromptFieldTest, TheCapCountsTheTextAsItIsAfterEveryKindOfChange)
{
    struct Case {
        const char* what;
        std::function<void(Field&)> change;
    };
    const auto keys = [](QString text) { return [text](Field& f) { QTest::keyClicks(&f, text); }; };
    const auto key = [](Qt::Key pressed, int times = 1) {
        return [pressed, times](Field& f) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(&f, pressed);
        };
    };
    // Each case starts from 3,990 and shifts the count differently: typing gives 3,993, three
    // Backspaces 3,987, cutting five letters 3,985, and the outside text 3,980. The paste that
    // follows shows whether the cap saw the new figure.
    const Case cases[] = {
        {"typing", keys(QStringLiteral("xyz"))},
        {"Backspace", key(Qt::Key_Backspace, 3)},
        {"Return", key(Qt::Key_Return, 2)},
        {"undo of typing",
         [](Field& f) {
             QTest::keyClicks(&f, QStringLiteral("xyz"));
             f.undo();
         }},
        {"redo",
         [](Field& f) {
             QTest::keyClicks(&f, QStringLiteral("xyz"));
             f.undo();
             f.redo();
         }},
        {"cut of a selection",
         [](Field& f) {
             QTextCursor cursor = f.textCursor();
             cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 5);
             f.setTextCursor(cursor);
             f.cut();
         }},
        {"text from outside", [](Field& f) { f.setText(QString(3980, QLatin1Char('c'))); }},
        {"an input method's commit",
         [](Field& f) {
             QInputMethodEvent event;
             event.setCommitString(QStringLiteral("xyz"));
             QApplication::sendEvent(&f, &event);
         }},
        {"a combining accent joining the last letter",
         [](Field& f) {
             // The key press carries a combining accent as its text. It adds a code unit but forms
             // one grapheme with the letter before it, so counting code units and counting
             // characters give different results here.
             QKeyEvent accent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u0301"));
             QApplication::sendEvent(&f, &accent);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(3990);
        // Besides checking the start, this asks the field for its count before the change, so that
        // a kept count would be there to go stale.
        ASSERT_EQ(field->characters(), 3990u);
        c.change(*field);
        // A change may leave the caret elsewhere or a selection standing. Moving to the end drops
        // the selection, so the paste below only adds text.
        field->moveCursor(QTextCursor::End);
        EXPECT_EQ(field->characters(), characters());
        beeps = 0;
        // The lowest count a case leaves is 3,980, which has room for 20, so 25 letters overflow
        // after every case. The result must then be exactly 4,000 with one beep, whatever the
        // change was.
        QApplication::clipboard()->setText(QString(25, QLatin1Char('b')));
        field->paste();
        EXPECT_EQ(characters(), 4000u);
        EXPECT_EQ(beeps, 1);
    }
}

TEST_F(PromptFieldTest, EachPasteIsItsOwnUndoStep)
{
    // 3,990 characters built by pastes of 399 one after the other, then one that is capped.
    start(0);
    for (int i = 0; i < 10; ++i) {
        // Each paste has its own letter, a to j, so an undo that restored the right length with
        // the wrong text would still be noticed.
        QApplication::clipboard()->setText(QString(399, QLatin1Char('a' + i)));
        field->paste();
    }
    ASSERT_EQ(characters(), 3990u);
    const QString built = field->text();
    QApplication::clipboard()->setText(QString(25, QLatin1Char('z')));
    field->paste();
    ASSERT_EQ(characters(), 4000u);
    // The capped paste put in 10 of its 25 letters, so undoing it leads from 4,000 back to 3,990.
    // The next undo takes off one whole paste of 399 and leaves 3,591.
    field->undo();
    EXPECT_EQ(characters(), 3990u) << "one undo takes back the capped paste alone";
    EXPECT_TRUE(field->text() == built);
    field->undo();
    EXPECT_EQ(characters(), 3591u) << "and the next one the paste before it";
    // Two pastes within the limit, one after the other: two steps too.
    start(0);
    // A text document can merge adjoining insertions into one undo step. These two adjoin and
    // neither meets the cap, so this covers the uncapped path as well.
    for (const QString& piece : {QStringLiteral("first "), QStringLiteral("second")}) {
        QApplication::clipboard()->setText(piece);
        field->paste();
    }
    field->undo();
    EXPECT_EQ(field->text().toStdString(), "first ");
}

TEST_F(PromptFieldTest, ThePartThatFitsIsOneOrdinaryEditOfTheFieldsOwnHistory)
{
    start(3990);
    QApplication::clipboard()->setText(QString(25, QLatin1Char('b')));
    field->paste();
    ASSERT_EQ(characters(), 4000u);
    field->undo();
    EXPECT_EQ(field->text().toStdString(), (QString(3990, QLatin1Char('a'))).toStdString());
    // Redo must bring back the 10 letters that went in, not the 25 that were on the clipboard.
    field->redo();
    EXPECT_EQ(characters(), 4000u);

    field->setText(QStringLiteral("from outside"));
    EXPECT_FALSE(field->document()->isUndoAvailable()) << "text set from outside empties the history";
}

TEST_F(PromptFieldTest, AFieldNobodyTypedInHasNothingToUndo)
{
    // Uses a field of its own, since the fixture's has already been shown. The history is checked
    // after construction, after an empty text and after the first show, because formatting applied
    // to a document can be an undo step even when nobody has typed.
    PromptField fresh(QStringLiteral("Prompt"));
    EXPECT_FALSE(fresh.document()->isUndoAvailable());
    EXPECT_FALSE(fresh.document()->isRedoAvailable());
    fresh.setText(QString());  // the empty text of a new prompt
    EXPECT_FALSE(fresh.document()->isUndoAvailable());
    fresh.show();
    QApplication::processEvents();
    EXPECT_FALSE(fresh.document()->isUndoAvailable()) << "nor once it is on screen";
}

TEST_F(PromptFieldTest, AnOverlongTextFromOutsideIsShownWholeAndOnlyAChangeDownToTheLimitGoesIn)
{
    start(4100);
    EXPECT_EQ(characters(), 4100u);
    // One letter less leaves 4,099, still over the limit, so the deletion is refused with a beep
    // and the text stays as it was.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(characters(), 4100u);
    EXPECT_EQ(beeps, 1);

    // Deleting the 100 selected letters lands exactly on 4,000, which is allowed and silent.
    start(4100, 100);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(characters(), 4000u);
    EXPECT_EQ(beeps, 0);
}

TEST_F(PromptFieldTest, TheBoundTextIsTheFieldsExactCharacters)
{
    // Qt's own plain text export turns a no-break space into an ordinary one. The bound text must
    // keep it, and the line break at the end too.
    const QString text = QStringLiteral("one\u00A0space\nnext line\n");
    field->setText(text);
    EXPECT_EQ(field->text().toStdString(), (text).toStdString());
    // Cleared first, so that any report of the unchanged text would show up as a non-empty string.
    written.clear();
    field->setText(text);
    EXPECT_TRUE(written.isEmpty()) << "the same text touches nothing";

    field->moveCursor(QTextCursor::End);
    // Qt's editors normally insert a line separator, U+2028, on Shift+Return. The host must
    // receive an ordinary line break.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_EQ(written.toStdString(), (text + QStringLiteral("\nx")).toStdString());
}

// Where each line of every paragraph starts, as the field has laid it out, and as wrapping
// at words lays out the same paragraphs at the same width.
using Lines = std::vector<std::vector<int>>;

Lines shownLines(const PromptField& field)
{
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(field.document()->documentLayout());
    Lines lines;
    for (QTextBlock block = field.document()->firstBlock(); block.isValid(); block = block.next()) {
        // The plain text layout lays paragraphs out only when needed, so one that has not been on
        // screen could have no lines yet. Asking for it first makes the line count real.
        layout->ensureBlockLayout(block);
        std::vector<int>& starts = lines.emplace_back();
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            starts.push_back(block.layout()->lineAt(i).textStart());
    }
    return lines;
}

Lines wordWrappedLines(const PromptField& field)
{
    const QTextDocument& document = *field.document();
    // The field's text is as wide as its viewport.
    const qreal width = field.viewport()->width() - 2 * document.documentMargin();
    // Starts from the field's own options and changes only the wrap mode, so the other text
    // settings are the same on both sides of the comparison.
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Lines lines;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        // What an input method is composing is laid out inside the paragraph.
        QString text = block.text();
        text.insert(block.layout()->preeditAreaPosition(), block.layout()->preeditAreaText());
        QTextLayout layout(text, document.defaultFont());
        layout.setTextOption(option);
        layout.beginLayout();
        std::vector<int>& starts = lines.emplace_back();
        // Each line needs its width before the next is created, because the next one starts where
        // this one ended. An invalid line means the text is used up.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Checks the reference itself: if a line overflowed here, agreeing with the field
            // would prove nothing.
            EXPECT_LE(line.naturalTextWidth(), width) << "line " << starts.size() << " is wider than the field";
            starts.push_back(line.textStart());
        }
        layout.endLayout();
    }
    return lines;
}

TEST_F(PromptFieldTest, LinesWrapAtWordsOrAnywhereInsideAWordLongerThanTheLine)
{
    // The events are processed before the viewport is measured below, so the narrow word is sized
    // for the width the cases are laid out at.
    window.resize(360, 400);
    QApplication::processEvents();
    const QString word(700, QLatin1Char('w'));
    const QString prose = QStringLiteral("Summarise what we agreed on for dinner on Friday and who brings what. ").repeated(8);
    const QString run(3990, QLatin1Char('x'));
    // A word of narrow letters, longer than most words, that takes four fifths of a line.
    const qreal lineWidth = field->viewport()->width() - 2 * field->document()->documentMargin();
    const auto fitting = static_cast<qsizetype>(lineWidth / QFontMetricsF(field->document()->defaultFont()).horizontalAdvance(QLatin1Char('i')));
    const QString narrow(fitting * 4 / 5, QLatin1Char('i'));
    const QString ideographs = QStringLiteral("我们周五晚上一起吃饭，谁带什么菜？请把大家说好的事情总结一下。").repeated(40);
    const QString family = QStringLiteral("👨‍👩‍👧");
    const QString arabicWords = QStringLiteral("لخص ما اتفقنا عليه لعشاء يوم الجمعة ");
    struct Case {
        const char* what;
        QString text;
    };
    const Case cases[] = {
        {"one word", word},
        {"words, then a long word", QStringLiteral("Summarise ") + word},
        {"prose", prose},
        {"a word alone, then prose", word + QLatin1Char('\n') + prose},
        {"a soft hyphen inside the word", word + QChar(0x00AD) + word},
        {"two long words in paragraphs", word + QLatin1Char('\n') + word},
        {"words, then a run to the limit", QStringLiteral("Explain: ") + run},
        {"words, a run, words again", prose + run.left(1500) + QLatin1Char(' ') + prose},
        {"several runs", (prose.left(150) + word + QLatin1Char(' ')).repeated(4) + prose.left(150)},
        {"a run that ends a little into a line", (QStringLiteral("Explain ") + QString(79, QLatin1Char('y')) + QLatin1Char(' ')).repeated(12)},
        {"a long narrow word that fits on a line", (prose.left(100) + narrow + QLatin1Char(' ')).repeated(8)},
        {"a sentence, then a long web address",
         QStringLiteral("What does this page say? https://example.org/") + run.left(900) + QStringLiteral("/index.html?q=") + word},
        {"ideographs", ideographs},
        {"ideographs after a run", word + ideographs.left(300)},
        {"emoji between words and runs", (family.repeated(30) + QLatin1Char(' ') + word + QLatin1Char(' ') + family.repeated(60)).repeated(2)},
        {"right to left: words, then a run", arabicWords.repeated(3) + QString(1500, QChar(0x0628)) + QLatin1Char(' ') + arabicWords.repeated(3)},
    };
    for (const Case& c : cases) {
        field->setText(c.text);
        const Lines shown = shownLines(*field);
        EXPECT_EQ(shown, wordWrappedLines(*field)) << c.what;
        // A text that fits on one line would agree with the reference without testing any
        // wrapping.
        EXPECT_GT(shown.front().size(), 1u) << c.what << ": the first paragraph wraps";
    }

    // A narrower field lays every paragraph out again.
    field->setText(QStringLiteral("Explain: ") + run.left(1000) + QLatin1Char(' ') + prose);
    window.resize(250, 400);
    QApplication::processEvents();
    EXPECT_EQ(shownLines(*field), wordWrappedLines(*field)) << "after the field narrowed";
    window.resize(360, 400);
    QApplication::processEvents();

    // Typing a space into the long word, and taking it out again: the lines follow at once,
    // and the caret, the bound text and the field's history stay an ordinary edit's.
    field->setText(word);
    QTextCursor middle = field->textCursor();
    // Position 315 is well inside the 700 letters, so the space splits one overlong word into two,
    // and the caret must end just after it at 316.
    middle.setPosition(315);
    field->setTextCursor(middle);
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(field->textCursor().position(), 316);
    EXPECT_EQ(written, word.left(315) + QLatin1Char(' ') + word.mid(315));
    EXPECT_EQ(shownLines(*field), wordWrappedLines(*field)) << "a space typed into the word";
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(written, word);
    EXPECT_EQ(shownLines(*field), wordWrappedLines(*field)) << "the space taken out";
    // The first undo takes back the Backspace, so the space returns, and the second takes back the
    // space itself. Nothing may be left after that, which shows that laying the lines out again
    // adds no steps to the history.
    field->undo();
    EXPECT_EQ(field->text(), word.left(315) + QLatin1Char(' ') + word.mid(315));
    EXPECT_EQ(shownLines(*field), wordWrappedLines(*field)) << "the space back by undo";
    field->undo();
    EXPECT_EQ(field->text(), word);
    EXPECT_FALSE(field->document()->isUndoAvailable());
}

TEST_F(PromptFieldTest, AWordLongerThanTheLineAfterWordsWrapsLikeWordsWhileTypingAndComposing)
{
    window.resize(360, 400);
    QApplication::processEvents();
    const QString opening = QStringLiteral("Explain this for me: ");
    const QString run(1200, QLatin1Char('x'));
    field->setText(opening + run);
    // The opening is 21 characters long and the run does not fit beside it, so the break falls
    // after the last space and the second line starts at 21. The run is then broken wherever a
    // line is full.
    const Lines unchanged = shownLines(*field);
    ASSERT_GT(unchanged.front().size(), 3u);
    EXPECT_EQ(unchanged.front()[1], opening.size()) << "the run starts the second line";

    // Typed inside the run and taken out again, as one edit each of the field's history.
    QTextCursor inside = field->textCursor();
    // Position 621. A text cursor follows edits to its document: the three letters typed here move
    // this one to 624 and the Backspaces bring it back. Later edits happen at the end of the text,
    // so it can be used again for the composition below.
    inside.setPosition(opening.size() + 600);
    field->setTextCursor(inside);
    QTest::keyClicks(field, QStringLiteral("b c"));
    EXPECT_EQ(written, opening + run.left(600) + QStringLiteral("b c") + run.mid(600));
    EXPECT_EQ(shownLines(*field), wordWrappedLines(*field)) << "words typed into the run";
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(written, opening + run);
    EXPECT_EQ(shownLines(*field), unchanged);

    // Selecting down a line keeps the caret on the line below, as the lines are drawn.
    field->moveCursor(QTextCursor::Start);
    // Position 21 is where the first line ends and the second begins. The caret must count as
    // being on the second, whose number is 1 because lines are numbered from 0.
    field->moveCursor(QTextCursor::Down, QTextCursor::KeepAnchor);
    EXPECT_EQ(field->textCursor().block().layout()->lineForTextPosition(field->textCursor().position()).lineNumber(), 1);
    EXPECT_EQ(field->textCursor().selectionStart(), 0);

    // In a field too short for the text, the caret typed at the end stays in view: the
    // scroll range follows the lines as they are laid out.
    field->setFixedHeight(128);
    QApplication::processEvents();
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, QStringLiteral(" and more"));
    QApplication::processEvents();
    // This scroll bar counts lines, not pixels, so its maximum and one page together make the
    // number of lines. With 40 lines and a page of 6 the maximum is 34. A range left from before
    // the typing would break the sum.
    EXPECT_EQ(field->verticalScrollBar()->maximum() + field->verticalScrollBar()->pageStep(),
              field->document()->lineCount());
    EXPECT_TRUE(field->viewport()->rect().contains(field->cursorRect().center()));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("next"));
    QApplication::processEvents();
    EXPECT_EQ(field->verticalScrollBar()->maximum() + field->verticalScrollBar()->pageStep(),
              field->document()->lineCount());
    EXPECT_TRUE(field->viewport()->rect().contains(field->cursorRect().center())) << "a new paragraph at the end";
    // Takes back all that was added at the end: 9 characters of " and more", the paragraph break
    // and 4 of "next", 14 together.
    for (int i = 0; i < 14; ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(written, opening + run);

    // An input method composing inside the run: the composition is laid out with the text,
    // and the committed text is what the field holds afterwards.
    field->setTextCursor(inside);
    QInputMethodEvent composing(QStringLiteral("きょう"), {});
    QApplication::sendEvent(field, &composing);
    EXPECT_EQ(field->text(), opening + run) << "a composition is not the field's text";
    EXPECT_EQ(shownLines(*field), wordWrappedLines(*field)) << "while composing";
    // An event with a commit string and no composition text ends the composition: the committed
    // characters take its place at offset 600 of the run.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("今日"));
    QApplication::sendEvent(field, &committed);
    EXPECT_EQ(written, opening + run.left(600) + QStringLiteral("今日") + run.mid(600));
    EXPECT_EQ(shownLines(*field), wordWrappedLines(*field)) << "after the commit";
}

TEST_F(PromptFieldTest, KeysMoveFocusCancelAndLeaveCtrlReturnToTheWindow)
{
    int cancels = 0;
    field->setText(QStringLiteral("abc"));
    // The text must stay "abc": with Ctrl held, Return adds no line break.
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(field->text().toStdString(), (QStringLiteral("abc")).toStdString());

    QTest::keyClick(field, Qt::Key_Escape);  // no cancel action: nothing happens to the text
    EXPECT_EQ(field->text().toStdString(), (QStringLiteral("abc")).toStdString());
    field->onCancel = [&] { ++cancels; };
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);

    // Relies on the focus order the fixture set up: line edit, field, line edit. The field must
    // pass Tab on as navigation, not insert it.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(field->text().toStdString(), (QStringLiteral("abc")).toStdString()) << "no tab character";
    field->setFocus();
    // Qt reports Shift+Tab as the Backtab key. The focus was put back in the field just before,
    // since Tab had moved it on.
    QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(PromptFieldTest, TakesFocusOnceOnItsFirstShowAndEndsEditingWhenItLosesIt)
{
    QWidget host;
    auto* other = new QLineEdit(&host);
    auto* fresh = new PromptField(QStringLiteral("Prompt"), &host);
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(other);
    layout->addWidget(fresh);
    int ended = 0;
    fresh->onEndEditing = [&] { ++ended; };
    // Must be set before the host is shown, because the focus is taken on the first show. A
    // separate host is used since the fixture's field has already been through its own.
    fresh->setFocusOnAppear(true);
    host.show();
    QApplication::setActiveWindow(&host);
    QApplication::processEvents();
    EXPECT_TRUE(fresh->hasFocus());
    // Showing and activating the host may move the focus too, so only the difference made by the
    // next step is checked.
    const int endedBefore = ended;
    other->setFocus();
    EXPECT_EQ(ended, endedBefore + 1);
    // The other line edit has the focus by now, so the second show would have to take it away for
    // the field to end up with it.
    fresh->hide();
    fresh->show();
    QApplication::processEvents();
    EXPECT_FALSE(fresh->hasFocus()) << "only the first show takes focus";
}

}  // namespace
}  // namespace ostrel::test
