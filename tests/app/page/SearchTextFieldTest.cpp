/*
 * Checks a search field that reports typed text through textEdited, hands its navigation keys to
 * its owner through setActions, and takes text from outside through setBoundText. The owner's keys
 * must leave both text and caret alone, and an outside write moves the caret only when the text
 * differs.
 */
#include "app/page/SearchTextField.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace ostrel;

TEST(SearchTextField, OwnerGetsTheFourKeysAndTheFieldKeepsItsText)
{
    SearchTextField field(QStringLiteral("Search names and messages"), 20);
    std::vector<std::string> calls;
    field.setActions({[&](int step) { calls.push_back("move " + std::to_string(step)); },
                      [&] { calls.push_back("submit"); }, [&] { calls.push_back("cancel"); }});
    std::vector<QString> edits;
    QObject::connect(&field, &QLineEdit::textEdited, [&](const QString& text) { edits.push_back(text); });

    QTest::keyClicks(&field, QStringLiteral("ab"));
    EXPECT_EQ(edits, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("ab")})) << "one write per key";
    // Between the two letters, so that a jump to either end would show.
    field.setCursorPosition(1);
    struct Case {
        Qt::Key key;
        const char* call;
    };
    // Qt has separate codes for the main Return key and the keypad's Enter, and both must submit.
    const Case cases[] = {{Qt::Key_Up, "move -1"}, {Qt::Key_Down, "move 1"}, {Qt::Key_Return, "submit"},
                          {Qt::Key_Enter, "submit"}, {Qt::Key_Escape, "cancel"}};
    for (const Case& c : cases) {
        calls.clear();
        QTest::keyClick(&field, c.key);
        SCOPED_TRACE(c.call);
        EXPECT_EQ(calls, std::vector<std::string>{c.call});
        EXPECT_EQ(field.text(), QStringLiteral("ab"));
        EXPECT_EQ(field.cursorPosition(), 1) << "the caret does not move";
    }
    EXPECT_EQ(field.accessibleName(), QStringLiteral("Search names and messages"));
}

TEST(SearchTextField, OutsideChangesPutTheCaretAtTheEnd)
{
    SearchTextField field(QStringLiteral("Search"), 13);
    QTest::keyClicks(&field, QStringLiteral("abc"));
    // A null QString equals an empty one, so this clears the field.
    field.setBoundText(QString());
    EXPECT_EQ(field.text(), QString());
    EXPECT_EQ(field.cursorPosition(), 0);
    field.setBoundText(QStringLiteral("lakes"));
    // "lakes" has five letters, so 5 is its end.
    EXPECT_EQ(field.cursorPosition(), 5);
    // The same text leaves the caret where the user put it.
    field.setCursorPosition(2);
    field.setBoundText(QStringLiteral("lakes"));
    EXPECT_EQ(field.cursorPosition(), 2);
}
