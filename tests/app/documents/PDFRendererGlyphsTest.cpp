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
#include <QRawFont>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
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

// Writes through fontTools, to the file its first argument names, a face of letters of boxes
// for "Hello", "r\u00E9d", "world" and a space, as its second argument says: CFF outlines keyed
// by name ("cff") or by CID, three times each glyph's number ("cid"), or CFF2 ones ("cff2").
constexpr const char* makeFace = R"(import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
glyphs = {
    ".notdef": (None, 500, [(50, 0, 450, 700)]),
    "space": (0x20, 300, []),
    "H": (0x48, 600, [(60, 0, 140, 700), (460, 0, 540, 700), (140, 310, 460, 390)]),
    "e": (0x65, 500, [(60, 0, 440, 60), (60, 60, 120, 440), (60, 440, 440, 500), (380, 280, 440, 440),
                      (120, 220, 440, 280)]),
    "eacute": (0xE9, 500, [(60, 0, 440, 60), (60, 60, 120, 440), (60, 440, 440, 500), (380, 280, 440, 440),
                           (120, 220, 440, 280), (200, 580, 340, 720)]),
    "l": (0x6C, 200, [(60, 0, 140, 720)]),
    "o": (0x6F, 500, [(60, 0, 440, 60), (60, 60, 120, 440), (60, 440, 440, 500), (380, 60, 440, 440)]),
    "w": (0x77, 560, [(40, 60, 100, 500), (250, 60, 310, 400), (460, 60, 520, 500), (40, 0, 520, 60)]),
    "r": (0x72, 380, [(60, 0, 120, 500), (120, 440, 340, 500)]),
    "d": (0x64, 500, [(60, 0, 380, 60), (60, 60, 120, 440), (60, 440, 380, 500), (380, 0, 440, 720)]),
}
cff2 = sys.argv[2] == "cff2"
fb = FontBuilder(1000, isTTF=False)
fb.setupGlyphOrder(list(glyphs))
fb.setupCharacterMap({c: n for n, (c, _, _) in glyphs.items() if c is not None})
strings = {}
for name, (_, advance, boxes) in glyphs.items():
    pen = T2CharStringPen(None if cff2 else advance, None, CFF2=cff2)
    for x0, y0, x1, y1 in boxes:
        pen.moveTo((x0, y0))
        pen.lineTo((x1, y0))
        pen.lineTo((x1, y1))
        pen.lineTo((x0, y1))
        pen.closePath()
    strings[name] = pen.getCharString()
if cff2:
    fb.setupCFF2(strings)
else:
    fb.setupCFF("TestCffSans-Regular", {"FullName": "Test Cff Sans"}, strings, {})
fb.setupHorizontalMetrics({n: (a, 0) for n, (_, a, _) in glyphs.items()})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Test Cff Sans " + sys.argv[2], "styleName": "Regular",
                   "psName": "TestCffSans-Regular"})
fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
fb.setupPost()
fb.save(sys.argv[1])
if sys.argv[2] == "cid":
    from fontTools.ttLib import TTFont
    from fontTools.cffLib import FDArrayIndex, FontDict, FDSelect
    font = TTFont(sys.argv[1])
    top = font["CFF "].cff.topDictIndex[0]
    order = font.getGlyphOrder()
    rename = {n: n if i == 0 else "cid%05d" % (i * 3) for i, n in enumerate(order)}
    top.CharStrings.charStrings = {rename[n]: i for n, i in top.CharStrings.charStrings.items()}
    top.charset = [rename[n] for n in order]
    top.ROS = ("Adobe", "Identity", 0)
    top.CIDCount = len(order) * 3
    fd = FontDict()
    fd.Private = top.Private
    top.FDArray = FDArrayIndex()
    top.FDArray.append(fd)
    top.FDSelect = FDSelect()
    top.FDSelect.format = 3
    top.FDSelect.gidArray = [0] * len(order)
    font["hmtx"].metrics = {rename[n]: m for n, m in font["hmtx"].metrics.items()}
    for table in font["cmap"].tables:
        table.cmap = {c: rename[n] for c, n in table.cmap.items()}
    font.setGlyphOrder([rename[n] for n in order])
    font.save(sys.argv[1])
)";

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
// combining acute that the layout drew with it. The CFF face comes out as subsets of its
// outlines, embedded and named, the second use of the glyph in a subset of its own; a CFF2 face,
// and a CFF face keyed by CID (whose glyphs readers find by CID, not by number), as a Type 3
// font. Every reader reads the line back whole and once, and poppler and MuPDF draw
// it as they draw the same glyphs as Type 3 ones, unlike a line with another glyph.
TEST(PDFRendererGlyphs, ACffFaceIsSubsetsOfItsOutlinesAndACff2FaceIsAType3Font)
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
        {"cid", twice, "Hello r\u00E9d re\u0301d world", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flavour);
        const TempDir dir;
        const auto face = dir / "face.otf";
        const auto made = runProgram("/usr/bin/python3", {"-c", makeFace, face.string(), c.flavour});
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
