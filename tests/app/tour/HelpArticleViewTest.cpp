#include "app/tour/HelpArticleView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A paragraph naming a folder breaks its lines around the path, never inside it, at any
// width the path fits; what holds the path together shows nothing.
TEST(HelpArticleView, APathStaysOnOneLine)
{
    const QString paragraph = QStringLiteral("Ostrel reads the **chat.db** file in ~/Library/Messages, the folder the "
                                             "Messages app keeps its history in.");
    // Widths from the path's own (a narrower one must break it somewhere) to many times it.
    const qreal pathWidth =
        QFontMetricsF(QTextDocument().defaultFont()).horizontalAdvance(QStringLiteral("~/Library/Messages"));
    for (const qreal more : {1.0, 40.0, 80.0, 140.0, 200.0}) {
        QTextDocument document;
        const qreal width = pathWidth + 2 * document.documentMargin() + more;
        document.setHtml(HelpArticleView::styled(paragraph));
        document.setTextWidth(width);
        const QString plain = document.toPlainText();
        ASSERT_EQ(QString(plain).remove(QChar(0x2060)).toStdString(),
                  QString(paragraph).remove(QStringLiteral("**")).toStdString());
        const qsizetype start = plain.indexOf(QStringLiteral("~/"));
        const qsizetype end = plain.indexOf(QStringLiteral(", the folder"), start);
        ASSERT_GT(end, start);
        // Laid out now, as the article lays it out: a layout not yet made has no lines to look at.
        ASSERT_GT(document.size().height(), 0);
        const QTextBlock block = document.firstBlock();
        const QTextLayout* layout = block.layout();
        ASSERT_NE(layout, nullptr);
        ASSERT_GT(layout->lineCount(), 1) << "at " << width << " the paragraph fits one line";
        for (int i = 0; i < layout->lineCount(); ++i) {
            const int lineStart = layout->lineAt(i).textStart();
            EXPECT_FALSE(lineStart > start && lineStart < end)
                << "at " << width << " a line starts inside the path: \"" << plain.mid(lineStart, 24).toStdString()
                << "\"";
        }
    }
}

// What holds a path to one line is nothing a reader takes away: a copy of the paragraph, or
// the selection, gives the path as it is written (a command pasted into a terminal works).
TEST(HelpArticleView, ACopyOfAParagraphGivesThePathAsWritten)
{
    const QString paragraph = QStringLiteral("Run sudo chown -R $USER ~/Library/Messages in a terminal.");
    HelpArticleView view(HelpArticle{HelpTopic{}, QStringLiteral("Access"), QStringLiteral("lock"), {paragraph}});
    view.show();
    QLabel* text = nullptr;
    for (QLabel* label : view.findChildren<QLabel*>())
        if (label->accessibleName() == paragraph)
            text = label;
    ASSERT_NE(text, nullptr);
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (mode == QClipboard::Selection && !clipboard->supportsSelection())
            continue;
        clipboard->clear(mode);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(text->hasSelectedText());
        if (mode == QClipboard::Clipboard)
            QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(clipboard->text(mode).toStdString(), paragraph.toStdString()) << static_cast<int>(mode);
    }
}

}  // namespace
}  // namespace ostrel
