#include "app/prompts/PromptField.h"

#include "app/prompts/PromptCap.h"
#include "app/support/AppTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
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
        field->onTextEdited = [this](const QString& text) { written = text; };
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }
    // `count` letters with the caret at the end, or a selection of `selected` before it.
    void start(qsizetype count, int selected = 0)
    {
        field->setText(QString(count, QLatin1Char('a')));
        QTextCursor cursor = field->textCursor();
        cursor.movePosition(QTextCursor::End);
        if (selected > 0)
            cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, selected);
        field->setTextCursor(cursor);
        beeps = 0;
        written = field->text();  // what the host holds
    }
    size_t characters() const { return PromptCap::count(field->text()); }

    QWidget window;
    QLineEdit* before = nullptr;
    Field* field = nullptr;
    QLineEdit* after = nullptr;
    int beeps = 0;
    QString written;
};

TEST_F(PromptFieldTest, EveryWayOfInsertingPassesTheCap)
{
    struct Case {
        const char* what;
        qsizetype start;
        int selected;
        std::function<void(Field&)> change;
        size_t expected;
        int beeps;
    };
    const auto paste = [](QString text) {
        return [text](Field& f) {
            QApplication::clipboard()->setText(text);
            f.paste();
        };
    };
    const auto drop = [](QString text) {
        return [text](Field& f) {
            QMimeData data;
            data.setText(text);
            f.insertFromMimeData(&data);
        };
    };
    const auto commit = [](QString text) {
        return [text](Field& f) {
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(&f, &event);
        };
    };
    const auto type = [](QString text) { return [text](Field& f) { QTest::keyClicks(&f, text); }; };
    const QString family = QStringLiteral("👨‍👩‍👧");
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
    start(4000, 5);
    paste(QStringLiteral("12345678"))(*field);
    EXPECT_TRUE(field->text().endsWith(QStringLiteral("12345"))) << field->text().right(10).toStdString();
}

TEST_F(PromptFieldTest, ThePartThatFitsIsOneOrdinaryEditOfTheFieldsOwnHistory)
{
    start(3990);
    QApplication::clipboard()->setText(QString(25, QLatin1Char('b')));
    field->paste();
    ASSERT_EQ(characters(), 4000u);
    field->undo();
    EXPECT_EQ(field->text().toStdString(), (QString(3990, QLatin1Char('a'))).toStdString());
    field->redo();
    EXPECT_EQ(characters(), 4000u);

    field->setText(QStringLiteral("from outside"));
    EXPECT_FALSE(field->document()->isUndoAvailable()) << "text set from outside empties the history";
}

TEST_F(PromptFieldTest, AnOverlongTextFromOutsideIsShownWholeAndOnlyAChangeDownToTheLimitGoesIn)
{
    start(4100);
    EXPECT_EQ(characters(), 4100u);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(characters(), 4100u);
    EXPECT_EQ(beeps, 1);

    start(4100, 100);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(characters(), 4000u);
    EXPECT_EQ(beeps, 0);
}

TEST_F(PromptFieldTest, TheBoundTextIsTheFieldsExactCharacters)
{
    const QString text = QStringLiteral("one\u00A0space\nnext line\n");
    field->setText(text);
    EXPECT_EQ(field->text().toStdString(), (text).toStdString());
    written.clear();
    field->setText(text);
    EXPECT_TRUE(written.isEmpty()) << "the same text touches nothing";

    field->moveCursor(QTextCursor::End);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_EQ(written.toStdString(), (text + QStringLiteral("\nx")).toStdString());
}

TEST_F(PromptFieldTest, KeysMoveFocusCancelAndLeaveCtrlReturnToTheWindow)
{
    int cancels = 0;
    field->setText(QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(field->text().toStdString(), (QStringLiteral("abc")).toStdString());

    QTest::keyClick(field, Qt::Key_Escape);  // no cancel action: nothing happens to the text
    EXPECT_EQ(field->text().toStdString(), (QStringLiteral("abc")).toStdString());
    field->onCancel = [&] { ++cancels; };
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);

    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(field->text().toStdString(), (QStringLiteral("abc")).toStdString()) << "no tab character";
    field->setFocus();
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
    fresh->setFocusOnAppear(true);
    host.show();
    QApplication::setActiveWindow(&host);
    QApplication::processEvents();
    EXPECT_TRUE(fresh->hasFocus());
    const int endedBefore = ended;
    other->setFocus();
    EXPECT_EQ(ended, endedBefore + 1);
    fresh->hide();
    fresh->show();
    QApplication::processEvents();
    EXPECT_FALSE(fresh->hasFocus()) << "only the first show takes focus";
}

}  // namespace
}  // namespace ostrel::test
