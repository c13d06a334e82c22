#include "app/tour/HelpArticleView.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A paragraph naming a folder breaks its lines around the path, never inside it, at any
// width the path fits; the text reads (and copies) as it was written.
TEST(HelpArticleView, APathStaysOnOneLine)
{
    const QString paragraph = QStringLiteral("Ostrel reads the **chat.db** file in ~/Library/Messages, the folder the "
                                             "Messages app keeps its history in.");
    const QString path = QStringLiteral("~/Library/Messages");
    for (const int width : {120, 160, 200, 260, 320}) {
        QTextDocument document;
        document.setHtml(HelpArticleView::styled(paragraph));
        document.setTextWidth(width);
        const QString plain = document.toPlainText();
        ASSERT_EQ(plain, QString(paragraph).remove(QStringLiteral("**")));
        const qsizetype start = plain.indexOf(path);
        const qsizetype end = start + path.size();
        const QTextBlock block = document.firstBlock();
        const QTextLayout* layout = block.layout();
        ASSERT_NE(layout, nullptr);
        for (int i = 0; i < layout->lineCount(); ++i) {
            const int lineStart = layout->lineAt(i).textStart();
            EXPECT_FALSE(lineStart > start && lineStart < end)
                << "at " << width << " a line starts inside the path: \"" << plain.mid(lineStart, 24).toStdString()
                << "\"";
        }
    }
}

}  // namespace
}  // namespace ostrel
