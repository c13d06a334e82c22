// The rewrite that gives marks their characters, on files QPdfWriter writes: its cost follows
// the file's size, and the characters reach the text layer.

#include "app/documents/PDFRendererActualText.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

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
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Point));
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
    const double perByteSmall = static_cast<double>(small.touched) / static_cast<double>(small.size);
    const double perByteLarge = static_cast<double>(large.touched) / static_cast<double>(large.size);
    // Four times the pages cost no more bytes per byte of file than a quarter of them did, give
    // or take a little: the pass is linear in the file, never in pages times its size. Each page's
    // content is read inflated and written again, several times its compressed size.
    EXPECT_LT(perByteLarge, perByteSmall * 1.15) << small.touched << " then " << large.touched;
    EXPECT_LT(perByteLarge, 16.0);
}

}  // namespace
