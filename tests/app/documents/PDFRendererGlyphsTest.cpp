// The fonts of a PDF made from the glyphs' tables: a face read from its file is embedded as a
// subset of its TrueType or CFF outlines, a face of no file or of CFF2 outlines as a Type 3 font
// of them; either way the readers read the glyphs back as their characters, and poppler and
// MuPDF draw them.

#include "app/documents/PDFRendererContent.h"
#include "app/documents/PDFRendererEmoji.h"
#include "app/documents/PDFRendererFile.h"
#include "app/documents/PDFRendererGlyphs.h"

#include "support/MissingTool.h"
#include "support/PdfReaders.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPointF>
#include <QRawFont>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace ostrel::PDFRenderer;
using ostrel::test::runProgram;
using ostrel::test::TempDir;

namespace {

constexpr const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Part of a line: the glyphs `font` maps `characters` to, each read back as its own character
// or, when `texts` are given, as those.
struct Segment {
    QString characters;
    std::vector<QString> texts;
};

// A one-page PDF that shows the segments set in `font` one after the other on one line.
std::string onePage(const QRawFont& font, const std::vector<Segment>& segments)
{
    QString line;
    for (const Segment& segment : segments)
        line += segment.texts.empty() ? segment.characters : segment.texts.front();
    GlyphCodes codes;
    QByteArray operators;
    {
        LineContent content(operators, codes, QPointF(0, 0), line);
        content.fill(Qt::black);
        double x = 0;
        for (const Segment& segment : segments) {
            QGlyphRun run;
            run.setRawFont(font);
            const QList<quint32> glyphs = font.glyphIndexesForString(segment.characters);
            run.setGlyphIndexes(glyphs);
            QList<QPointF> positions;
            std::vector<double> widths;
            for (const QPointF& advance : font.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics)) {
                positions.push_back({x, 0});
                x += advance.x();
                widths.push_back(advance.x() / font.pixelSize() * 1000);
            }
            run.setPositions(positions);
            if (segment.texts.empty()) {
                content.glyphs(run);
            } else {
                EXPECT_EQ(segment.texts.size(), static_cast<size_t>(glyphs.size()));
                content.glyphs(run, &segment.texts, &widths);
            }
        }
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

std::string onePage(const QRawFont& font, const QString& text) { return onePage(font, {{text, {}}}); }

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

// The script that writes the faces of CFF and CFF2 outlines the CFF test sets its line in.
const std::string makeFace = std::string(OSTREL_SOURCE_DIR) + "/tests/app/documents/cff_face.py";

// The page drawn at 150 dots to the inch, in grey: by poppler, or by MuPDF.
QImage drawn(const std::filesystem::path& pdf, bool mupdf)
{
    const auto picture = pdf.parent_path() / (pdf.stem().string() + (mupdf ? "-mupdf" : "-poppler"));
    if (mupdf)
        runProgram("/usr/bin/python3", {"-c",
                                        "import sys, fitz\n"
                                        "d = fitz.open(sys.argv[1])\n"
                                        "d[0].get_pixmap(dpi=150).save(sys.argv[2])",
                                        pdf.string(), picture.string() + ".png"});
    else
        runProgram("/usr/bin/pdftoppm", {"-r", "150", "-png", "-singlefile", pdf.string(), picture.string()});
    return QImage(QString::fromStdString(picture.string() + ".png")).convertToFormat(QImage::Format_Grayscale8);
}

// How many squares of 6 by 6 pixels have ink in either picture, and how many of them differ
// by more than a third in how much: a glyph moved by a pixel differs in few, another glyph in
// many.
std::pair<int, int> differing(const QImage& a, const QImage& b)
{
    constexpr int side = 6;
    int inked = 0;
    int differ = 0;
    for (int top = 0; top + side <= std::min(a.height(), b.height()); top += side)
        for (int left = 0; left + side <= std::min(a.width(), b.width()); left += side) {
            int p = 0;
            int q = 0;
            for (int y = top; y < top + side; ++y)
                for (int x = left; x < left + side; ++x) {
                    p += 255 - qGray(a.pixel(x, y));
                    q += 255 - qGray(b.pixel(x, y));
                }
            inked += std::max(p, q) > 0 ? 1 : 0;
            differ += std::abs(p - q) > 255 * side * side / 3 ? 1 : 0;
        }
    return {inked, differ};
}

// A line of a CFF face whose glyph "\u00E9" stands both for itself and for an "e" and a
// combining acute that the layout drew with it. A CFF face, keyed by name or by CID (whose
// glyphs readers find by their CIDs, none of them the glyph's number), comes out as subsets of
// its outlines, embedded and named, the second use of the glyph in a subset of its own; a CFF2
// face as a Type 3 font. Every reader reads the line back whole and once, and poppler and
// MuPDF draw it as they draw the same glyphs as Type 3 ones, unlike a line with another glyph.
TEST(PDFRendererGlyphs, ACffFaceKeyedByNameOrByCidIsSubsetsOfItsOutlinesAndACff2FaceIsAType3Font)
{
    const auto fontTools = runProgram("/usr/bin/python3", {"-c", "import fontTools, fitz, pypdf, pdfminer"});
    OSTREL_SKIP_WITHOUT(fontTools.exitCode == 0, "python3-fonttools, python3-fitz, python3-pypdf, python3-pdfminer");
    const std::vector<Segment> twice{
        {QString::fromUtf8("Hello r\u00E9d r"), {}},
        {QString::fromUtf8("\u00E9"), {QString::fromUtf8("e\u0301")}},
        {QStringLiteral("d world"), {}},
    };
    // "o" stands for itself and for nine others: eight subsets hold eight of them, a Type 3 font
    // the other two.
    std::vector<Segment> tenTimes = twice;
    tenTimes.back() = {QStringLiteral("d w"), {}};
    tenTimes.push_back({QStringLiteral("ooooooooo"), {}});
    for (const char* text : {"0", "O", "\u00F6", "\u00F8", "\u00F3", "\u00F2", "\u00F4", "\u00F5", "\u014D"})
        tenTimes.back().texts.push_back(QString::fromUtf8(text));
    tenTimes.push_back({QStringLiteral("rld"), {}});
    struct Case {
        const char* flavour;
        std::vector<Segment> segments;
        std::string line;
        size_t cffFonts;  // listed by pdffonts as "CID Type 0C"
        size_t type3Fonts;
    };
    const std::vector<Case> cases{
        {"cff", twice, "Hello r\u00E9d re\u0301d world", 2, 0},
        {"cff", tenTimes, "Hello r\u00E9d re\u0301d w0O\u00F6\u00F8\u00F3\u00F2\u00F4\u00F5\u014Drld", 8, 1},
        {"cff2", twice, "Hello r\u00E9d re\u0301d world", 0, 1},
        {"cid", twice, "Hello r\u00E9d re\u0301d world", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flavour);
        const TempDir dir;
        const auto face = dir / "face.otf";
        const auto made = runProgram("/usr/bin/python3", {makeFace, face.string(), c.flavour});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(face.string()));
        ASSERT_GE(id, 0);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        ASSERT_FALSE(families.isEmpty());
        QFont large(families.front());
        large.setPixelSize(36);
        const QRawFont font = QRawFont::fromFont(large);
        ASSERT_TRUE(font.isValid());
        ASSERT_EQ(font.familyName(), families.front());
        QFile file(QString::fromStdString(face.string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QRawFont type3(file.readAll(), 36);

        const auto pdf = dir / "face.pdf";
        const std::string bytes = onePage(font, c.segments);
        ostrel::test::writeFile(pdf, bytes);
        EXPECT_EQ(onePage(font, c.segments), bytes);
        const auto reference = dir / "type3.pdf";
        ostrel::test::writeFile(reference, onePage(type3, c.segments));
        // The same with "o" for the second "\u00E9": what a wrong glyph looks like.
        std::vector<Segment> wrong = c.segments;
        wrong[1].characters = QStringLiteral("o");
        const auto other = dir / "other.pdf";
        ostrel::test::writeFile(other, onePage(type3, wrong));
        QFontDatabase::removeApplicationFont(id);

        const auto check = runProgram("/usr/bin/qpdf", {"--check", pdf.string()});
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        const auto listed = runProgram("/usr/bin/pdffonts", {pdf.string()});
        std::istringstream rows(listed.out);
        std::string row;
        std::getline(rows, row);
        std::getline(rows, row);
        size_t cffFonts = 0;
        size_t type3Fonts = 0;
        while (std::getline(rows, row)) {
            if (row.find("Type 3") != std::string::npos) {
                ++type3Fonts;
                continue;
            }
            ++cffFonts;
            EXPECT_NE(row.find("CID Type 0C "), std::string::npos) << row;
            // The name behind a subset tag; "emb sub uni": yes yes yes.
            EXPECT_EQ(row.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 6u) << row;
            EXPECT_EQ(row.substr(6, 21), "+TestCffSans-Regular ") << row;
            EXPECT_NE(row.find(" yes yes yes "), std::string::npos) << row;
        }
        EXPECT_EQ(cffFonts, c.cffFonts) << listed.out;
        EXPECT_EQ(type3Fonts, c.type3Fonts) << listed.out;

        std::vector<std::pair<std::string, std::string>> texts;
        for (const auto& [name, script] : ostrel::test::pdfReaders)
            texts.emplace_back(name, runProgram("/usr/bin/python3", {"-c", script, pdf.string()}).out);
        texts.emplace_back("pdftotext", runProgram("/usr/bin/pdftotext", {pdf.string(), "-"}).out);
        for (const auto& [name, text] : texts) {
            std::istringstream in(text);
            std::string words;
            for (std::string word; in >> word;)
                words += (words.empty() ? "" : " ") + word;
            EXPECT_EQ(words, c.line) << name << " read:\n" << text;
        }

        for (const bool mupdf : {false, true}) {
            SCOPED_TRACE(mupdf ? "MuPDF" : "poppler");
            const QImage page = drawn(pdf, mupdf);
            const QImage expected = drawn(reference, mupdf);
            ASSERT_FALSE(page.isNull());
            ASSERT_EQ(page.size(), expected.size());
            const auto [inked, differ] = differing(page, expected);
            EXPECT_GT(inked, 300);
            EXPECT_LE(differ, 2) << inked << " inked";
            // One glyph of another shape differs in several.
            const auto [otherInked, otherDiffer] = differing(page, drawn(other, mupdf));
            EXPECT_GE(otherDiffer, 6) << otherInked << " inked";
        }
    }
}

}  // namespace
