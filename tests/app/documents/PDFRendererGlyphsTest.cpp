// The fonts of a PDF made from the glyphs' tables: a face read from its file is embedded as a
// subset of its TrueType outlines, a face of no file as a Type 3 font of them; either way
// poppler reads the glyphs back as their characters and draws them.

#include "app/documents/PDFRendererContent.h"
#include "app/documents/PDFRendererEmoji.h"
#include "app/documents/PDFRendererFile.h"
#include "app/documents/PDFRendererGlyphs.h"

#include "support/MissingTool.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace ostrel::PDFRenderer;
using ostrel::test::runProgram;
using ostrel::test::TempDir;

namespace {

constexpr const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A one-page PDF that shows `text` set in `font` on one line.
std::string onePage(const QRawFont& font, const QString& text)
{
    GlyphCodes codes;
    QByteArray operators;
    {
        LineContent content(operators, codes, QPointF(0, 0), text);
        content.fill(Qt::black);
        QGlyphRun run;
        run.setRawFont(font);
        const QList<quint32> glyphs = font.glyphIndexesForString(text);
        run.setGlyphIndexes(glyphs);
        QList<QPointF> positions;
        double x = 0;
        for (const QPointF& advance : font.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics)) {
            positions.push_back({x, 0});
            x += advance.x();
        }
        run.setPositions(positions);
        content.glyphs(run);
        content.finish();
    }
    const std::vector<const GlyphCodes*> tables{&codes};
    const GlyphFonts fonts(tables);
    QByteArray page = "q 1 0 0 1 72 700 cm\n";
    fonts.resolve(page, operators, 0);
    page += "Q\n";

    FileObjects file;
    const int catalog = file.reserve();
    const int tree = file.reserve();
    const int resources = file.reserve();
    const int stream = file.reserve();
    file.setStream(stream, {}, page);
    const int pageObject = file.add("<< /Type /Page /Parent " + QByteArray::number(tree) +
                                    " 0 R /MediaBox [0 0 612 792] /Resources " + QByteArray::number(resources) +
                                    " 0 R /Contents " + QByteArray::number(stream) + " 0 R >>");
    const EmojiPictures pictures;
    file.set(resources, "<< /Font <<" + fonts.write(file, pictures) + " >> >>");
    file.set(tree, "<< /Type /Pages /Kids [" + QByteArray::number(pageObject) + " 0 R] /Count 1 >>");
    file.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(tree) + " 0 R >>");
    return file.file(catalog).toStdString();
}

QFont sized(QFont font)
{
    font.setPixelSize(12);
    return font;
}

TEST(PDFRendererGlyphs, AFaceOfAFileIsASubsetAndOneOfNoFileIsAType3Font)
{
    OSTREL_SKIP_WITHOUT(std::filesystem::exists(dejaVu), "fonts-dejavu-core");
    QFile file(QString::fromLatin1(dejaVu));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    struct Case {
        const char* name;
        QRawFont font;
        const char* kind;  // as pdffonts lists it
    };
    const std::vector<Case> cases{
        {"of an installed file", QRawFont::fromFont(sized(QFont(QStringLiteral("DejaVu Sans")))), "CID TrueType"},
        {"made from bytes", QRawFont(bytes, 12), "Type 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.font.isValid());
        const TempDir dir;
        const auto pdf = dir / "glyphs.pdf";
        ostrel::test::writeFile(pdf, onePage(c.font, QString::fromUtf8("Hello w\u00F6rld")));
        const auto check = runProgram("/usr/bin/qpdf", {"--check", pdf.string()});
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        const auto listed = runProgram("/usr/bin/pdffonts", {pdf.string()});
        EXPECT_NE(listed.out.find(c.kind), std::string::npos) << listed.out;
        const auto text = runProgram("/usr/bin/pdftotext", {pdf.string(), "-"});
        EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "Hello w\u00F6rld") << text.out;
        // Its glyphs are drawn: ink where the line stands.
        const auto picture = dir / "glyphs";
        runProgram("/usr/bin/pdftoppm", {"-r", "72", "-png", "-singlefile", pdf.string(), picture.string()});
        const QImage page(QString::fromStdString(picture.string() + ".png"));
        ASSERT_FALSE(page.isNull());
        int inked = 0;
        for (int y = 80; y < 96; ++y)
            for (int x = 72; x < 160; ++x)
                inked += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(inked, 40);
    }
}

}  // namespace
