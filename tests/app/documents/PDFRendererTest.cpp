// Real PDFs read back by poppler and qpdf: pages and their size, no document information,
// the texts in order with "Page N of M" under each page, every word inside the text column,
// colour emoji drawn where they stand, a valid file, and renders on pool threads.

#include "app/documents/PDFRenderer.h"

#include "support/MissingTool.h"
#include "support/TestSupport.h"

#include <QFontDatabase>
#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <sstream>
#include <string>
#include <vector>

using namespace ostrel;
using ostrel::test::KitRun;
using ostrel::test::runProgram;
using ostrel::test::TempDir;

namespace {

std::filesystem::path saved(const TempDir& dir, const DocumentExport& document)
{
    const DocumentBytes pdf = PDFRenderer::render(document);
    EXPECT_TRUE(pdf.ok()) << pdf.reason();
    const auto path = dir / "out.pdf";
    ostrel::test::writeFile(path, pdf.bytes());
    return path;
}

KitRun tool(const char* name, std::vector<std::string> args)
{
    const KitRun run = runProgram(std::string("/usr/bin/") + name, args);
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.out << run.err;
    return run;
}

std::string text(const std::filesystem::path& pdf) { return tool("pdftotext", {pdf.string(), "-"}).out; }

// "Pages: 2" → "2": the value of a line of pdfinfo's output, or nothing without that line.
std::optional<std::string> info(const std::string& output, const std::string& key)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key + ":")) {
            const size_t value = line.find_first_not_of(' ', key.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    return std::nullopt;
}

DocumentExport::Message message(int n, std::string body)
{
    return {n % 2 ? "Them" : "Me", "09:" + std::string(n < 10 ? "0" : "") + std::to_string(n), std::move(body), ""};
}

// Two days of short messages: a little more than one page.
DocumentExport twoPages()
{
    DocumentExport document{{"Dana Whitfield", "2024-03-05 \u2013 2024-03-06", 25},
                            {{"Tuesday, March 5, 2024", {}}, {"Wednesday, March 6, 2024", {}}}};
    for (int n = 0; n < 25; ++n)
        document.sections[n < 12 ? 0 : 1].messages.push_back(message(n, "Message " + std::to_string(n) + " caf\u00E9"));
    document.sections[0].messages[1].reactions = "[Me: \u2764]";
    document.sections[1].messages[0].body = "Caf\u00E9 \u2014 d\u00E9j\u00E0 vu, \u201Cquoted\u201D";
    return document;
}

struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

// The words of each page with their boxes (y down from the top), as pdftotext -bbox gives them.
std::vector<std::vector<Word>> words(const std::filesystem::path& pdf)
{
    const std::string html = tool("pdftotext", {"-bbox", pdf.string(), "-"}).out;
    const auto attribute = [](const std::string& tag, const std::string& name) {
        const size_t at = tag.find(name + "=\"") + name.size() + 2;
        return std::stod(tag.substr(at, tag.find('"', at) - at));
    };
    std::vector<std::vector<Word>> pages;
    for (size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
        if (html.compare(at, 6, "<page ") == 0) {
            pages.emplace_back();
        } else if (html.compare(at, 6, "<word ") == 0) {
            const size_t close = html.find('>', at);
            const std::string tag = html.substr(at, close - at);
            const size_t end = html.find("</word>", close);
            pages.back().push_back({html.substr(close + 1, end - close - 1), attribute(tag, "xMin"),
                                    attribute(tag, "yMin"), attribute(tag, "xMax"), attribute(tag, "yMax")});
        }
    }
    return pages;
}

TEST(PDFRenderer, TwoPagesOfLetterWithoutTitleThatQpdfAccepts)
{
    const TempDir dir;
    const DocumentExport document = twoPages();
    ASSERT_EQ(PDFRenderer::paginate(PDFRenderer::buildBlocks(document), PDFRenderer::layoutLines).size(), 2u);
    const auto pdf = saved(dir, document);

    const std::string about = tool("pdfinfo", {pdf.string()}).out;
    EXPECT_EQ(info(about, "Pages"), "2") << about;
    EXPECT_EQ(info(about, "Page size"), "612 x 792 pts (letter)") << about;
    for (const char* key : {"Title", "Author", "Creator", "Producer", "CreationDate"})
        EXPECT_EQ(info(about, key), std::nullopt) << key << " in:\n" << about;
    tool("qpdf", {"--check", pdf.string()});

    const std::string shown = text(pdf);
    size_t at = 0;
    for (const char* expected :
         {"Dana Whitfield", "March 5, 2024 to March 6, 2024", "25 messages", "Tuesday, March 5, 2024",
          "Me \u00B7 09:00", "Message 0 caf\u00E9", "Them \u00B7 09:01", "Message 1 caf\u00E9", "[Me: \u2764]",
          "Page 1 of 2", "Wednesday, March 6, 2024", "Caf\u00E9 \u2014 d\u00E9j\u00E0 vu, \u201Cquoted\u201D",
          "Message 24 caf\u00E9", "Page 2 of 2"}) {
        const size_t found = shown.find(expected, at);
        ASSERT_NE(found, std::string::npos) << "\"" << expected << "\" missing after offset " << at << " in:\n"
                                            << shown;
        at = found;
    }
}

TEST(PDFRenderer, EveryWordSitsInTheColumnAndTheFooterIsCentredBelow)
{
    const TempDir dir;
    DocumentExport document = twoPages();
    std::string longBody;
    for (int n = 1; n <= 700; ++n)
        longBody += "word" + std::to_string(n) + ' ';
    document.sections[1].messages[3].body = longBody;
    const auto pages = words(saved(dir, document));
    ASSERT_GE(pages.size(), 3u);

    std::vector<std::string> bodyWords;
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto& page = pages[p];
        ASSERT_GT(page.size(), 4u) << "page " << p;
        const auto footer = page.end() - 4;
        std::string footerText;
        for (auto w = footer; w != page.end(); ++w)
            footerText += w->text + (w + 1 == page.end() ? "" : " ");
        EXPECT_EQ(footerText, "Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size()));
        EXPECT_NEAR((footer->xMin + page.back().xMax) / 2, 306, 1) << "page " << p;
        EXPECT_GT(footer->yMin, 792 - 108) << "page " << p;
        EXPECT_LT(footer->yMax, 792 - 50) << "page " << p;
        // The first line hangs from the top of the text area, 72 points below the page's top.
        EXPECT_NEAR(page.front().yMin, 72, 2.5) << "page " << p;
        for (auto w = page.begin(); w != footer; ++w) {
            EXPECT_GE(w->xMin, 72 - 0.5) << w->text;
            EXPECT_LE(w->xMax, 540 + 0.5) << w->text;
            EXPECT_GE(w->yMin, 72 - 2.5) << w->text;
            EXPECT_LE(w->yMax, 792 - 108 + 0.5) << w->text;
            if (w->text.starts_with("word"))
                bodyWords.push_back(w->text);
        }
    }
    // The long body broke across pages and lost nothing.
    ASSERT_EQ(bodyWords.size(), 700u);
    for (size_t n = 0; n < bodyWords.size(); ++n)
        EXPECT_EQ(bodyWords[n], "word" + std::to_string(n + 1));
}

// The pages as pictures at 144 dots per inch, two pixels a point.
std::vector<QImage> pictures(const TempDir& dir, const std::filesystem::path& pdf)
{
    const auto stem = dir / "page";
    tool("pdftoppm", {"-r", "144", "-png", pdf.string(), stem.string()});
    std::vector<QImage> pages;
    for (int n = 1;; ++n) {
        QImage page;
        for (const char* digits : {"%1", "0%1", "00%1"})
            if (page.isNull())
                page.load(QString::fromStdString(stem.string()) + "-" + QString(digits).arg(n) + ".png");
        if (page.isNull())
            return pages;
        pages.push_back(page.convertToFormat(QImage::Format_RGB32));
    }
}

// The box in points of the pixels of a page that are in colour: all ink of the document but
// the emoji is grey.
QRectF colouredPoints(const QImage& page)
{
    QRectF box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            const int spread = std::max({pixel.red(), pixel.green(), pixel.blue()}) -
                               std::min({pixel.red(), pixel.green(), pixel.blue()});
            if (spread > 60)
                box |= QRectF(x / 2.0, y / 2.0, 0.5, 0.5);
        }
    return box;
}

// A long document is drawn in two halves at once and joined: one valid file whose pages, footers,
// pictures and text layer run on from the first half into the second as if one writer drew them.
TEST(PDFRenderer, ALongDocumentIsOneFileFromItsFirstPageToItsLast)
{
    OSTREL_SKIP_WITHOUT(QFontDatabase::families().contains("Noto Color Emoji"), "Noto Color Emoji");
    const TempDir dir;
    DocumentExport document{{"Long", std::nullopt, 900}, {{"Tuesday, March 5, 2024", {}}}};
    // Every tenth message and the last hold an emoji and a word the text layer needs a span for.
    const auto decorated = [](int n) { return n % 10 == 0 || n == 899; };
    for (int n = 0; n < 900; ++n)
        document.sections[0].messages.push_back(
            {"Me", "09:00", "Message " + std::to_string(n) + (decorated(n) ? " \U0001F600 नमस्ते" : " plain"), ""});
    const size_t pages = PDFRenderer::paginate(PDFRenderer::buildBlocks(document), PDFRenderer::layoutLines).size();
    ASSERT_GE(pages, 50u);
    const auto pdf = saved(dir, document);
    tool("qpdf", {"--check", pdf.string()});
    EXPECT_EQ(info(tool("pdfinfo", {pdf.string()}).out, "Pages"), std::to_string(pages));

    // Every message and every footer once, in order: the halves' pages follow each other.
    const std::string shown = text(pdf);
    size_t at = 0;
    size_t page = 1;
    for (int n = 0; n < 900; ++n) {
        const std::string message = "Message " + std::to_string(n) + (decorated(n) ? " \U0001F600 नमस्ते\n" : " plain\n");
        const size_t found = shown.find(message, at);
        ASSERT_NE(found, std::string::npos) << message << " after offset " << at;
        for (;; ++page) {
            const size_t footer = shown.find("Page " + std::to_string(page) + " of " + std::to_string(pages) + "\n", at);
            if (footer == std::string::npos || footer > found)
                break;
            at = footer;
        }
        at = found;
    }
    EXPECT_NE(shown.find("Page " + std::to_string(pages) + " of " + std::to_string(pages) + "\n", at), std::string::npos);
    EXPECT_EQ(page, pages);

    // The first page and the last show their emoji in colour.
    for (const size_t drawn : {size_t{1}, pages}) {
        const auto stem = dir / ("shot" + std::to_string(drawn));
        const std::string number = std::to_string(drawn);
        tool("pdftoppm", {"-r", "144", "-png", "-singlefile", "-f", number, "-l", number, pdf.string(), stem.string()});
        const QImage shot = QImage(QString::fromStdString(stem.string() + ".png")).convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(colouredPoints(shot).isEmpty()) << "page " << drawn;
    }
}

TEST(PDFRenderer, ColourEmojiAreDrawnWhereTheyStandOnAnyPage)
{
    OSTREL_SKIP_WITHOUT(QFontDatabase::families().contains("Noto Color Emoji"), "Noto Color Emoji");
    struct Case {
        const char* name;
        std::string body;
        std::string reactions;
        int before;  // messages ahead of it: enough put it on a later page
        std::string copied;  // what the text layer gives back around it
        std::string follows = {};  // the word the emoji follows on its line
        std::string precedes = {};  // the word after it on its line, one space after the picture
    };
    // What the text layer gives back holds each emoji's own characters: copying or searching
    // the document finds them.
    const std::vector<Case> cases{
        {"emoji after text", "Meet at the market tonight? \U0001F648", "", 0, "market tonight? \U0001F648", "tonight?"},
        {"reaction", "Sure", "[Them: \U0001F44D]", 0, "[Them: \U0001F44D]", "[Them:"},
        {"flag alone", "\U0001F1FA\U0001F1F8", "", 0, "\U0001F1FA\U0001F1F8"},
        {"joined sequence", "\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468", "", 0,
         "\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468"},
        {"emoji of the basic plane", "Done \u2705", "", 0, "Done \u2705", "Done"},
        {"face of the emoticons block", "Ha \U0001F600", "", 0, "Ha \U0001F600", "Ha"},
        {"flag before a word", "\U0001F1FA\U0001F1F8 ahead", "", 0, "\U0001F1FA\U0001F1F8 ahead", "", "ahead"},
        {"joined sequence before a word", "\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468 ahead", "", 0,
         "\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468 ahead", "", "ahead"},
        {"on a later page", "Later \U0001F648", "", 80, "Later \U0001F648"},
    };
    // Rendering leaves the thread's emoji font as it was: a row of emoji breaks into lines alike
    // before and after (each case renders after those before it, on this thread).
    QString row;
    for (int n = 0; n < 120; ++n)
        row += QString::fromUtf8("\U0001F469 ");
    const PDFRenderer::Block emojiRow{row, PDFRenderer::Style::body, 2, false};
    const auto rowLines = PDFRenderer::layoutLines(emojiRow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        DocumentExport document{{"Emoji", std::nullopt, c.before + 1}, {{"Tuesday, March 5, 2024", {}}}};
        for (int n = 0; n < c.before; ++n)
            document.sections[0].messages.push_back({"Me", "08:00", "Filler " + std::to_string(n), ""});
        document.sections[0].messages.push_back({"Them", "09:01", c.body, c.reactions});
        const auto pdf = saved(dir, document);

        // The emoji's page is the one with the meta line of its message; the colour sits in the
        // column, below that line and its text, above the footer.
        const auto pageWords = words(pdf);
        const auto pages = pictures(dir, pdf);
        ASSERT_EQ(pages.size(), pageWords.size());
        size_t page = 0;
        double metaBottom = 0;
        std::optional<Word> followed;
        std::optional<Word> preceded;
        for (size_t p = 0; p < pageWords.size(); ++p)
            for (const Word& word : pageWords[p]) {
                if (word.text == "09:01") {
                    page = p;
                    metaBottom = word.yMax;
                }
                if (p == page && metaBottom > 0 && word.text == c.follows && !followed)
                    followed = word;
                if (p == page && metaBottom > 0 && word.text == c.precedes && !preceded)
                    preceded = word;
            }
        ASSERT_GT(metaBottom, 0);
        EXPECT_EQ(page > 0, c.before > 0);
        for (size_t p = 0; p < pages.size(); ++p) {
            const QRectF colour = colouredPoints(pages[p]);
            if (p != page) {
                EXPECT_TRUE(colour.isEmpty()) << "page " << p;
                continue;
            }
            ASSERT_FALSE(colour.isEmpty()) << "page " << p;
            EXPECT_GE(colour.width(), 4);
            EXPECT_GE(colour.height(), 3);
            EXPECT_GE(colour.left(), 72);
            EXPECT_LE(colour.right(), 540);
            EXPECT_GT(colour.top(), metaBottom);
            EXPECT_LT(colour.bottom(), metaBottom + 40);
            if (!c.follows.empty()) {
                ASSERT_TRUE(followed) << c.follows;
                EXPECT_GT(colour.left(), followed->xMax);
                EXPECT_LT(colour.left(), followed->xMax + 8);
                EXPECT_LT(colour.top(), followed->yMax);
                EXPECT_GT(colour.bottom(), followed->yMin);
            }
            if (!c.precedes.empty()) {
                ASSERT_TRUE(preceded) << c.precedes;
                EXPECT_GT(preceded->xMin, colour.right());
                EXPECT_LT(preceded->xMin, colour.right() + 6) << "one space after the picture";
            }
        }
        EXPECT_NE(text(pdf).find(c.copied), std::string::npos) << text(pdf);
        EXPECT_EQ(PDFRenderer::layoutLines(emojiRow), rowLines);
    }
}

// Every character written reaches the text layer, also where a script's glyphs are not one for
// each character (conjuncts, vowel signs drawn before their consonant) and where no installed
// font draws a script at all: copying or searching the document finds the text.
TEST(PDFRenderer, EveryCharacterOfEveryScriptIsInTheTextLayer)
{
    struct Case {
        const char* name;
        std::string body;
    };
    const std::vector<Case> cases{
        {"Devanagari", "नमस्ते, कल मिलते हैं।"},
        {"Korean", "안녕하세요! 내일 봐요."},
        {"Japanese", "明日の会議は10時からです。"},
        {"a combining accent", "Cafe\u0301 au lait"},
        {"Devanagari beside Latin and an emoji", "Bye नमस्ते \U0001F64F see you"},
        // No installed font has Tamil: the brackets, parentheses and quotes after it are the
        // pages' own glyphs.
        {"marks after a script of no font", "வணக்கம் [photo] நன்றி (p) சரி \u201Cq\u201D பார் [z]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const DocumentExport document{{"Scripts", std::nullopt, 1},
                                      {{"Tuesday, March 5, 2024", {{"Them", "09:01", c.body, ""}}}}};
        const std::string copied = text(saved(dir, document));
        EXPECT_NE(copied.find(c.body), std::string::npos) << copied;
    }
}

// Each emoji is one picture as wide as one: a row of flags, skin tones or joined sequences
// breaks into lines where a row of as many single faces does.
TEST(PDFRenderer, EmojiSequencesTakeTheWidthOfOnePicture)
{
    OSTREL_SKIP_WITHOUT(QFontDatabase::families().contains("Noto Color Emoji"), "Noto Color Emoji");
    const auto lineStarts = [](const QString& emoji) {
        QString row;
        for (int n = 0; n < 90; ++n)
            row += emoji + QLatin1Char(' ');
        std::vector<double> starts;  // in emoji, from the row's start
        for (const PDFRenderer::Line& line : PDFRenderer::layoutLines({row, PDFRenderer::Style::body, 2, false}))
            starts.push_back(static_cast<double>(line.start) / static_cast<double>(emoji.size() + 1));
        return starts;
    };
    const std::vector<double> faces = lineStarts(QString::fromUtf16(u"\U0001F600"));
    ASSERT_GT(faces.size(), 1U);
    for (const char16_t* emoji : {u"\U0001F1FA\U0001F1F8", u"\U0001F44D\U0001F3FD", u"\U0001F62E\u200D\U0001F4A8",
                                  u"\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468", u"1\uFE0F\u20E3",
                                  u"\U0001F3F3\uFE0F\u200D\U0001F308", u"\U0001F606"}) {
        SCOPED_TRACE(QString::fromUtf16(emoji).toStdString());
        EXPECT_EQ(lineStarts(QString::fromUtf16(emoji)), faces);
    }
}

// The file depends on the document alone: a document long enough to be set by two threads,
// holding every kind of glyph, gives the same bytes each time.
TEST(PDFRenderer, TheSameDocumentGivesTheSameBytes)
{
    const std::vector<std::string> bodies{"Message plain", "Ha \U0001F600 and \U0001F44D\U0001F3FD",
                                          "नमस्ते, कल मिलते हैं।", "明日の会議は10時からです。",
                                          "வணக்கம் [photo]", "\U0001F1FA\U0001F1F8 caf\u00E9"};
    DocumentExport document{{"Same", std::nullopt, 1500}, {{"Tuesday, March 5, 2024", {}}}};
    for (int n = 0; n < 1500; ++n)
        document.sections[0].messages.push_back(
            {n % 3 ? "Me" : "राम", "09:00", bodies[static_cast<size_t>(n * 7 % 6)] + " " + std::to_string(n),
             n % 5 ? "" : "[Them: \u2764\uFE0F]"});
    ASSERT_GE(PDFRenderer::buildBlocks(document).size(), 2000u);
    const DocumentBytes first = PDFRenderer::render(document);
    ASSERT_TRUE(first.ok()) << first.reason();
    for (int run = 0; run < 2; ++run) {
        const DocumentBytes again = PDFRenderer::render(document);
        ASSERT_TRUE(again.ok()) << again.reason();
        EXPECT_TRUE(again.bytes() == first.bytes()) << "run " << run << ": " << again.bytes().size() << " against "
                                                   << first.bytes().size() << " bytes";
    }
}

// A face of no bold (Lohit Devanagari) in a bold line is drawn bolder, as the font engine makes
// its bold up on screen: its glyphs are filled and stroked, the regular body's only filled.
TEST(PDFRenderer, AMadeUpBoldIsDrawnBolder)
{
    OSTREL_SKIP_WITHOUT(QFontDatabase::families().contains("Lohit Devanagari"), "Lohit Devanagari");
    const TempDir dir;
    const auto pdf = saved(dir, {{"Bold", std::nullopt, 1},
                                 {{"Tuesday, March 5, 2024", {{"\u0930\u093E\u092E", "09:01", "plain", ""}}}}});
    const auto plain = dir / "plain.pdf";
    tool("qpdf", {"--qdf", "--object-streams=disable", pdf.string(), plain.string()});
    const auto bytes = ostrel::test::readFile(plain);
    const std::string content(bytes.begin(), bytes.end());
    // "2 Tr 0.375 w": filled and stroked a 24th of the size wide, then back to filling alone.
    const size_t stroked = content.find("2 Tr 0.375 w\n");
    ASSERT_NE(stroked, std::string::npos) << content;
    EXPECT_NE(content.find("0 Tr\n", stroked), std::string::npos);
    EXPECT_EQ(content.find("2 Tr", stroked + 1), std::string::npos) << "only the name is made up bold";
    EXPECT_EQ(text(pdf).find("\u0930\u093E\u092E \u00B7 09:01") != std::string::npos, true) << text(pdf);
}

TEST(PDFRenderer, NoMessagesGiveOnePageOneOfOne)
{
    const TempDir dir;
    const auto pdf = saved(dir, {{"Sam", std::nullopt, 0}, {}});
    EXPECT_EQ(info(tool("pdfinfo", {pdf.string()}).out, "Pages"), "1");
    EXPECT_EQ(text(pdf), "Sam\n0 messages\n\nPage 1 of 1\n\n\f");
}

TEST(PDFRenderer, LinesWrapAtWordsOrInsideAWordTooLongForTheColumn)
{
    using PDFRenderer::Style;
    const auto lines = [](const std::string& text) {
        return PDFRenderer::layoutLines({QString::fromStdString(text), Style::body, 2, false});
    };
    const auto one = lines("short");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_GT(one[0].height, 11 + PDFRenderer::lineSpacing);
    EXPECT_LT(one[0].height, 16 + PDFRenderer::lineSpacing);
    EXPECT_EQ(lines("").size(), 0u);

    const auto separated = PDFRenderer::layoutLines({QString::fromUtf8("one\u2028two"), Style::body, 2, false});
    ASSERT_EQ(separated.size(), 2u);
    EXPECT_EQ(separated[1].start, 4);

    // Words move whole to the next line: every line but the first starts a word.
    std::string sentence;
    for (int n = 0; n < 60; ++n)
        sentence += "alpha" + std::to_string(n) + ' ';
    const auto wrapped = lines(sentence);
    ASSERT_GT(wrapped.size(), 2u);
    for (size_t i = 1; i < wrapped.size(); ++i)
        EXPECT_EQ(sentence.substr(static_cast<size_t>(wrapped[i].start), 5), "alpha") << i;

    // A word wider than the column is cut wherever the column ends.
    const auto cut = lines(std::string(400, 'x'));
    ASSERT_GT(cut.size(), 2u);
    for (size_t i = 1; i < cut.size(); ++i)
        EXPECT_GT(cut[i].start, cut[i - 1].start);

    // Larger faces take taller lines.
    const auto title = PDFRenderer::layoutLines({"Title", Style::title, 0, false});
    const auto meta = PDFRenderer::layoutLines({"Meta", Style::meta, 10, false});
    ASSERT_EQ(title.size(), 1u);
    ASSERT_EQ(meta.size(), 1u);
    EXPECT_GT(title[0].height, one[0].height);
    EXPECT_LT(meta[0].height, one[0].height);
}

TEST(PDFRenderer, RendersOnPoolThreadsAtOnce)
{
    const DocumentExport document = twoPages();
    std::vector<std::promise<DocumentBytes>> results(3);
    for (auto& result : results)
        QThreadPool::globalInstance()->start([&document, &result] { result.set_value(PDFRenderer::render(document)); });
    const TempDir dir;
    const std::string expected = text(saved(dir, document));
    for (size_t i = 0; i < results.size(); ++i) {
        const DocumentBytes pdf = results[i].get_future().get();
        ASSERT_TRUE(pdf.ok()) << pdf.reason();
        const auto path = dir / ("pool" + std::to_string(i) + ".pdf");
        ostrel::test::writeFile(path, pdf.bytes());
        EXPECT_EQ(text(path), expected);
    }
}

}  // namespace
