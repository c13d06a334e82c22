// The rewrite that gives marks their characters, on files QPdfWriter writes: its cost follows
// the file's size, and the characters reach the text layer.

#include "app/documents/PDFRenderer.h"
#include "app/documents/PDFRendererActualText.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

struct Written {
    QByteArray pdf;
    std::vector<PDFRenderer::TextMark> texts;
};

// `pages` pages, each with a few lines of text and three marks among them.
Written document(int pages)
{
    Written written;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        PDFRenderer::setLetterPages(writer);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            for (int line = 0; line < 3; ++line) {
                const double y = 100 + 40 * line;
                painter.setFont(font);
                painter.drawText(QPointF(72, y), QStringLiteral("Line %1 of page %2, before its mark").arg(line).arg(page));
                EXPECT_TRUE(PDFRenderer::drawActualTextMark(painter, QPointF(300, y), 11, 12));
                written.texts.push_back({QString::fromUtf16(u"\U0001F600") + QString::number(page)});
            }
        }
    }
    written.pdf = buffer.data();
    return written;
}

TEST(PDFRendererActualText, ReadsAndWritesBytesInProportionToTheFile)
{
    struct Run {
        size_t touched = 0;
        qsizetype size = 0;
    };
    const auto rewrite = [](int pages) {
        Written written = document(pages);
        Run run;
        EXPECT_TRUE(PDFRenderer::carryActualTexts(written.pdf, written.texts, &run.touched));
        run.size = written.pdf.size();
        return run;
    };
    const Run small = rewrite(40);
    const Run large = rewrite(160);
    ASSERT_GT(large.size, 3 * small.size);
    // Four times the pages cost at most four times the bytes, give or take a little: the pass is
    // linear in the pages, never in pages times the file's size.
    EXPECT_LT(static_cast<double>(large.touched), 4.4 * static_cast<double>(small.touched))
        << small.touched << " then " << large.touched;
    // Each page's content is read inflated and written again, several times its compressed size.
    const double perByteLarge = static_cast<double>(large.touched) / static_cast<double>(large.size);
    EXPECT_LT(perByteLarge, 16.0);
}

// A mark's text replaces what it covers in the text layer: the mark's own space under a picture,
// or the glyph runs drawn right after it, whose text is given once.
TEST(PDFRendererActualText, MarksGiveTheirTextInPlaceOfWhatTheyCover)
{
    struct Case {
        const char* name;
        int runs;          // drawn after the mark, each a word of its own
        std::string copied;  // the text layer's words, one space apart
    };
    const std::vector<Case> cases{
        {"under a picture", 0, "before \u0928\u092E\u0938\u094D\u0924\u0947 after"},
        {"over one run", 1, "before \u0928\u092E\u0938\u094D\u0924\u0947 after"},
        {"over two runs", 2, "before \u0928\u092E\u0938\u094D\u0924\u0947 after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(72);
            QPainter painter(&writer);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(11);
            painter.setFont(font);
            painter.drawText(QPointF(72, 100), QStringLiteral("before"));
            ASSERT_TRUE(PDFRenderer::drawActualTextMark(painter, QPointF(120, 100), 11, c.runs == 0 ? 30 : 0));
            painter.setFont(font);
            for (int run = 0; run < c.runs; ++run)
                painter.drawText(QPointF(120 + 12 * run, 100), QStringLiteral("x"));
            painter.drawText(QPointF(160, 100), QStringLiteral("after"));
        }
        QByteArray pdf = buffer.data();
        ASSERT_TRUE(PDFRenderer::carryActualTexts(
            pdf, {{QString::fromUtf16(u"\u0928\u092E\u0938\u094D\u0924\u0947"), c.runs}}));
        const test::TempDir dir;
        test::writeFile(dir / "marked.pdf", pdf.toStdString());
        const test::KitRun run = test::runProgram("/usr/bin/pdftotext", {(dir / "marked.pdf").string(), "-"});
        std::string words;
        for (const char letter : run.out)
            if (!std::isspace(static_cast<unsigned char>(letter)))
                words += letter;
            else if (!words.empty() && words.back() != ' ')
                words += ' ';
        EXPECT_EQ(words, c.copied + " ") << run.out;
    }
}

}  // namespace
