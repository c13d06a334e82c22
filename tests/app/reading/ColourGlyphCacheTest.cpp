#include "app/reading/ColourGlyphCache.h"
#include "app/reading/ReadingStyle.h"
#include "app/reading/TranscriptTextView.h"

#include "app/platform/MemoryClipboard.h"
#include "app/readingcore/ReadingDocument.h"
#include "app/style/ColorScheme.h"
#include "app/style/ColourEmoji.h"
#include "app/support/ShownScreen.h"
#include "app/support/ShownText.h"
#include "support/MissingTool.h"
#include "tools/sampledb/SampleText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>
#include <QTextLine>
#include <QtEndian>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Messages from the sample generator's words, every other word one of its emoji (colour and
// outline ones, skin tones, joined sequences, flags), with some in other languages and scripts.
U16String emojiConversation(int lines)
{
    sample::Rng rng(25);
    U16String text;
    for (int line = 0; line < lines; ++line) {
        if (line % 40 == 0)
            text += u"## 2024-06-01 (Sat)\n";
        std::string body = line % 2 ? "9:41 Them:" : "9:42 Me:";
        if (line % 7 == 3) {
            body += " " + sample::foreignText(rng);
            body += " " + sample::emoji(rng);
        }
        const int count = 4 + static_cast<int>(rng.next() % 24);
        for (int w = 0; w < count; ++w)
            body += " " + (w % 2 ? sample::emoji(rng) : sample::shortReply(rng));
        if (line % 5 == 0) {
            body += " ";
            for (int e = 0; e < 3; ++e)
                body += sample::emoji(rng);
        }
        text += toUtf16(body) + u"\n";
    }
    return text;
}

// The raw text's 12-pixel monospace.
QFont raw12()
{
    return ReadingStyle::style(TextRole::syntaxBody).font;
}

// Whether a colour emoji font is installed: without one nothing is stood in for.
bool hasColourEmoji()
{
    return ColourGlyphCache().shape(raw12(), QString::fromUtf8("🤣")) != nullptr;
}

QImage drawn(ColourGlyphCache& cache, const QTextLayout& layout, const std::vector<ColourGlyphCache::Drawn>& placed,
             QPointF origin, QSize size, double pixelRatio)
{
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(QColor(250, 248, 244));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    layout.draw(&painter, origin);
    for (const ColourGlyphCache::Drawn& emoji : placed) {
        painter.setPen(emoji.pen);
        painter.drawGlyphRun(origin, cache.onPixels(emoji, origin, painter.deviceTransform(),
                                                    painter.deviceTransform().inverted()));
    }
    return image;
}

// Whether `laid` breaks into the lines of `plain`, on the same baselines, with every position at
// the same place.
testing::AssertionResult sameLines(const QTextLayout& laid, const QTextLayout& plain)
{
    if (laid.lineCount() != plain.lineCount())
        return testing::AssertionFailure() << laid.lineCount() << " lines, not " << plain.lineCount();
    for (int i = 0; i < plain.lineCount(); ++i) {
        const QTextLine a = plain.lineAt(i);
        const QTextLine b = laid.lineAt(i);
        if (b.textStart() != a.textStart() || b.textLength() != a.textLength())
            return testing::AssertionFailure() << "line " << i << " holds " << b.textStart() << "+" << b.textLength()
                                               << ", not " << a.textStart() << "+" << a.textLength();
        // A line of emoji alone is lowered to the baseline of the text around them, by as much
        // as the emoji font's ascent falls short of the stand-in's.
        if (b.y() + b.ascent() != a.y() + a.ascent())
            return testing::AssertionFailure() << "line " << i << " stands elsewhere";
        for (int at = a.textStart(); at <= a.textStart() + a.textLength(); ++at) {
            if (b.cursorToX(at) != a.cursorToX(at) || laid.isValidCursorPosition(at) != plain.isValidCursorPosition(at))
                return testing::AssertionFailure() << "position " << at << " of line " << i << " differs";
        }
    }
    return testing::AssertionSuccess();
}

struct LayoutCase {
    TranscriptMode mode;
    double width;
    ColorScheme scheme;
};

// Every piece laid out with its colour emoji stood in for breaks into the same lines, at the
// same heights, with every position at the same place, and draws the same pixels (at one, one
// and a half and two device pixels a point, from a point between pixels) as the piece laid out
// by Qt alone.
TEST(ColourGlyphCache, StandInsLayOutAndDrawExactlyAsTheEmojiThemselves)
{
    ColourGlyphCache cache;
    OSTREL_SKIP_WITHOUT(hasColourEmoji(), "a colour bitmap emoji font");
    const U16String payload = emojiConversation(120);
    const LayoutCase cases[] = {{TranscriptMode::raw, 640, ColorScheme::light},
                                {TranscriptMode::raw, 233, ColorScheme::dark},
                                {TranscriptMode::reading, 560, ColorScheme::light},
                                {TranscriptMode::reading, 301, ColorScheme::dark}};
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mode == TranscriptMode::raw ? "raw" : "reading") << " at " << c.width);
        const std::shared_ptr<const SurfaceText> text = test::shownText(c.mode, payload);
        const ParagraphIndex index(text->styled().text, c.mode == TranscriptMode::reading
                                                            ? ParagraphIndex::Breaks::lineFeeds
                                                            : ParagraphIndex::Breaks::allTerminators);
        size_t stoodIn = 0;
        for (size_t piece = 0; piece < index.size(); ++piece) {
            SCOPED_TRACE(testing::Message() << "piece " << piece);
            double plainHeight = 0;
            double height = 0;
            const auto plain = TranscriptTextView::layOutPiece(text->styled(), *index.pieces(), piece, c.mode, c.width,
                                                               c.scheme, plainHeight, true);
            std::vector<ColourGlyphCache::Drawn> placed;
            const auto laid = TranscriptTextView::layOutPiece(text->styled(), *index.pieces(), piece, c.mode, c.width,
                                                              c.scheme, height, true, &cache, &placed);
            for (const ColourGlyphCache::Drawn& run : placed)
                stoodIn += static_cast<size_t>(run.glyphs.glyphIndexes().size());
            ASSERT_EQ(height, plainHeight);
            ASSERT_TRUE(sameLines(*laid, *plain));
            if (placed.empty() || piece % 3 != 0)
                continue;
            const QSize size(static_cast<int>(c.width) + 40, static_cast<int>(std::ceil(height)) + 8);
            for (const double ratio : {1.0, 1.5, 2.0}) {
                const QPointF origin(4.25, 3.5);
                ASSERT_EQ(drawn(cache, *laid, placed, origin, size, ratio),
                          drawn(cache, *plain, {}, origin, size, ratio))
                    << "at " << ratio << " device pixels a point";
            }
        }
        EXPECT_GT(stoodIn, 100U);
    }
}

// A flag allows a line break before a quote where an ordinary symbol does not: its stand-in is
// taken only in texts whose lines break alike with it, and every piece, at every width, still
// breaks into Qt's own lines.
TEST(ColourGlyphCache, FlagsStandInOnlyWhereLinesBreakAroundThemAsAroundTheFlag)
{
    ColourGlyphCache cache;
    OSTREL_SKIP_WITHOUT(hasColourEmoji(), "a colour bitmap emoji font");
    struct FlagCase {
        const char* line;
        bool stoodIn;  // whether its flags are drawn over stand-ins
    };
    const FlagCase cases[] = {
        {"9:41 Them: landed in 🇯🇵 at last, then 🇬🇧 (🇺🇸) and 1🇭🇺, 🇩🇪a", true},
        {"9:41 Them: 🇺🇸🇬🇧🇭🇺🇩🇪🇯🇵🇺🇸🇬🇧 all of them", true},
        {"9:42 Me: she wrote \"🇺🇸\" and \"🇬🇧\"", false},
        {"9:42 Me: 🇩🇪\"quoted\" then 🏳️‍⚧️\" and 🐻‍❄️\"", false},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.line);
        const std::shared_ptr<const SurfaceText> text =
            test::shownText(TranscriptMode::raw, toUtf16(std::string(c.line) + "\n"));
        const ParagraphIndex index(text->styled().text, ParagraphIndex::Breaks::allTerminators);
        ASSERT_GE(index.size(), 1U);
        bool placedAny = false;
        for (double width = 24; width < 420; width += 5) {
            SCOPED_TRACE(testing::Message() << "at " << width);
            double plainHeight = 0;
            double height = 0;
            const auto plain = TranscriptTextView::layOutPiece(text->styled(), *index.pieces(), 0, TranscriptMode::raw,
                                                               width, ColorScheme::light, plainHeight, true);
            std::vector<ColourGlyphCache::Drawn> placed;
            const auto laid = TranscriptTextView::layOutPiece(text->styled(), *index.pieces(), 0, TranscriptMode::raw,
                                                              width, ColorScheme::light, height, true, &cache, &placed);
            ASSERT_EQ(height, plainHeight);
            ASSERT_TRUE(sameLines(*laid, *plain));
            placedAny = placedAny || !placed.empty();
        }
        EXPECT_EQ(placedAny, c.stoodIn);
    }
}

// The view draws a page of emoji-dense text, in the middle and at the end, pixel for pixel as
// Qt draws its pieces laid out by Qt alone at the same places.
TEST(ColourGlyphCache, TheViewDrawsThePageAsQtDrawsItsText)
{
    OSTREL_SKIP_WITHOUT(hasColourEmoji(), "a colour bitmap emoji font");
    const U16String payload = emojiConversation(300);
    const QColor paper(250, 248, 244);
    for (const TranscriptMode mode : {TranscriptMode::raw, TranscriptMode::reading}) {
        MemoryClipboard clipboard;
        TranscriptTextView view(mode, &clipboard);
        view.resize(700, 500);
        view.show();
        view.setText(test::shownText(mode, payload), "k");
        test::paintShown(view);
        for (const double at : {0.4, 1.0}) {
            SCOPED_TRACE(testing::Message() << (mode == TranscriptMode::raw ? "raw" : "reading") << " at " << at);
            view.verticalScrollBar()->setValue(static_cast<int>(view.verticalScrollBar()->maximum() * at));
            QCoreApplication::processEvents();
            QImage shown(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            shown.fill(paper);
            view.viewport()->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);

            QImage expected(shown.size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(paper);
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            const ParagraphIndex& index = view.paragraphs();
            size_t pieces = 0;
            view.eachShownParagraph(0, view.viewport()->height(),
                                    [&](UnitRange range, const QTextLayout& layout, QPointF origin) {
                                        const QTextLine first = layout.lineAt(0);
                                        double height = 0;
                                        const auto plain = TranscriptTextView::layOutPiece(
                                            view.text()->styled(), *index.pieces(), index.paragraphAt(range.location),
                                            mode, first.x() + first.width(), colorSchemeOf(&view), height, true);
                                        plain->draw(&painter, origin);
                                        ++pieces;
                                        return true;
                                    });
            painter.end();
            EXPECT_GT(pieces, 10U);
            EXPECT_TRUE(shown == expected);
        }
    }
}

// A font added while the application runs empties Qt's font cache, after which a font can fall
// back to other fonts than the ones its kept shapes were made with: pieces laid out after the
// addition still break and stand as Qt's own.
TEST(ColourGlyphCache, StandInsStayExactAfterAFontIsAdded)
{
    const QString added = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    OSTREL_SKIP_WITHOUT(hasColourEmoji(), "a colour bitmap emoji font");
    OSTREL_SKIP_WITHOUT(QFile::exists(added), "DejaVu Sans");
    ColourGlyphCache cache;
    const U16String payload = emojiConversation(60);
    const auto layOutAll = [&] {
        for (const TranscriptMode mode : {TranscriptMode::raw, TranscriptMode::reading}) {
            SCOPED_TRACE(mode == TranscriptMode::raw ? "raw" : "reading");
            const std::shared_ptr<const SurfaceText> text = test::shownText(mode, payload);
            const ParagraphIndex index(text->styled().text, mode == TranscriptMode::reading
                                                                ? ParagraphIndex::Breaks::lineFeeds
                                                                : ParagraphIndex::Breaks::allTerminators);
            for (size_t piece = 0; piece < index.size(); ++piece) {
                SCOPED_TRACE(testing::Message() << "piece " << piece);
                double plainHeight = 0;
                double height = 0;
                const auto plain = TranscriptTextView::layOutPiece(text->styled(), *index.pieces(), piece, mode, 300,
                                                                   ColorScheme::light, plainHeight, true);
                std::vector<ColourGlyphCache::Drawn> placed;
                const auto laid = TranscriptTextView::layOutPiece(text->styled(), *index.pieces(), piece, mode, 300,
                                                                  ColorScheme::light, height, true, &cache, &placed);
                ASSERT_EQ(height, plainHeight);
                ASSERT_TRUE(sameLines(*laid, *plain));
            }
        }
    };
    layOutAll();
    const int font = QFontDatabase::addApplicationFont(added);
    ASSERT_GE(font, 0);
    SCOPED_TRACE("after a font was added");
    layOutAll();
}

// A line that ends on a stood-in cluster is as full as one that ends on the cluster: the
// ordinary character standing in may reach past its advance (the sun in the monospace font
// does, the football does not), which Qt counts when the line ends on it. Swept across the
// last pixel the cluster ends in, in 64ths of a pixel, the line breaks in the same place.
TEST(ColourGlyphCache, LinesEndingOnAStandInBreakAsOnTheCluster)
{
    ColourGlyphCache cache;
    OSTREL_SKIP_WITHOUT(hasColourEmoji(), "a colour bitmap emoji font");
    const TranscriptMode mode = TranscriptMode::raw;
    for (const char16_t* cluster : {u"⚽", u"🎂", u"🤣", u"👩🏽‍🍳"}) {
        SCOPED_TRACE(QString::fromUtf16(cluster).toStdString());
        const U16String payload = u"Goal for the home side " + U16String(cluster) + u" and more\n";
        const std::shared_ptr<const SurfaceText> text = test::shownText(mode, payload);
        const ParagraphIndex index(text->styled().text, ParagraphIndex::Breaks::allTerminators);
        const size_t piece = index.paragraphAt(0);
        const UnitRange range = index.pieces()->range(piece);
        const auto at = text->styled().text.find(cluster, static_cast<size_t>(range.location));
        ASSERT_NE(at, U16String::npos);
        const int end = static_cast<int>(at - range.location + std::char_traits<char16_t>::length(cluster));
        double height = 0;
        const auto wide = TranscriptTextView::layOutPiece(text->styled(), *index.pieces(), piece, mode, 10000,
                                                          ColorScheme::light, height, true);
        const QTextLine line = wide->lineAt(0);
        const double reach = line.x() + line.cursorToX(end);
        for (int step = -8; step <= 64; ++step) {
            SCOPED_TRACE(testing::Message() << "width " << step << "/64 past the cluster's end");
            const double width = reach + step / 64.0;
            double plainHeight = 0;
            const auto plain = TranscriptTextView::layOutPiece(text->styled(), *index.pieces(), piece, mode, width,
                                                               ColorScheme::light, plainHeight, true);
            std::vector<ColourGlyphCache::Drawn> placed;
            const auto laid = TranscriptTextView::layOutPiece(text->styled(), *index.pieces(), piece, mode, width,
                                                              ColorScheme::light, height, true, &cache, &placed);
            ASSERT_FALSE(placed.empty()) << "the cluster is stood in for";
            ASSERT_EQ(height, plainHeight);
            ASSERT_TRUE(sameLines(*laid, *plain));
        }
    }
}

// A shape is kept for a cluster in one font: another size, family or spacing gets its own,
// fitted to that font; a cluster Qt draws from an ordinary font gets none.
TEST(ColourGlyphCache, ShapesAreKeptPerFontAndOnlyForColourGlyphs)
{
    ColourGlyphCache cache;
    OSTREL_SKIP_WITHOUT(hasColourEmoji(), "a colour bitmap emoji font");
    const QString rofl = QString::fromUtf8("🤣");
    QFont larger = raw12();
    larger.setPixelSize(20);
    QFont spaced = raw12();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    const QFont serif = ReadingStyle::style(TextRole::body).font;
    for (const QFont& font : {raw12(), larger, spaced, serif, ReadingStyle::style(TextRole::day).font}) {
        SCOPED_TRACE(font.key().toStdString());
        const std::shared_ptr<const ColourGlyphCache::Shape> shape = cache.shape(font, rofl);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(cache.shape(font, rofl), shape) << "kept";
        ASSERT_EQ(shape->glyphs.size(), 1);
        EXPECT_EQ(shape->glyphs.front().rawFont().pixelSize(), font.pixelSize());
        // The stand-in takes the emoji's exact advance in this font.
        QTextLayout alone(rofl, font);
        QTextLayout standIn(shape->standIn, shape->standInFont);
        for (QTextLayout* layout : {&alone, &standIn}) {
            layout->beginLayout();
            layout->createLine().setLineWidth(1000);
            layout->endLayout();
        }
        EXPECT_EQ(standIn.lineAt(0).naturalTextWidth(), alone.lineAt(0).naturalTextWidth());
        EXPECT_EQ(shape->standIn.size(), rofl.size());
    }
    EXPECT_EQ(cache.shape(raw12(), QStringLiteral("a")), nullptr);
    EXPECT_EQ(cache.shape(raw12(), QStringLiteral("ü")), nullptr);
}

// The cache holds at most its capacity, dropping what was asked for longest ago.
TEST(ColourGlyphCache, TheCacheIsBoundedAndDropsTheLeastRecentlyUsed)
{
    ColourGlyphCache cache;
    OSTREL_SKIP_WITHOUT(hasColourEmoji(), "a colour bitmap emoji font");
    const QString rofl = QString::fromUtf8("🤣");
    const std::shared_ptr<const ColourGlyphCache::Shape> first = cache.shape(raw12(), rofl);
    const QString thinking = QString::fromUtf8("🤔");
    const std::shared_ptr<const ColourGlyphCache::Shape> second = cache.shape(raw12(), thinking);
    for (size_t i = 0; i < ColourGlyphCache::capacity + 50; ++i) {
        cache.shape(raw12(), QString::number(i));
        if (i % 100 == 0) {
            EXPECT_EQ(cache.shape(raw12(), rofl), first) << "kept while in use";
        }
        EXPECT_LE(cache.size(), ColourGlyphCache::capacity);
    }
    EXPECT_EQ(cache.size(), ColourGlyphCache::capacity);
    EXPECT_EQ(cache.shape(raw12(), rofl), first);
    EXPECT_NE(cache.shape(raw12(), thinking), second) << "made again after it was dropped";
}

// The emoji people send, each one picture of the colour emoji font: faces the text fonts also
// draw in outline, and sequences that fall apart when their pieces come from different fonts.
const char16_t* const sentEmoji[] = {
    u"\U0001F600",                                  // grinning
    u"\U0001F606",                                  // laughing
    u"\U0001F602",                                  // tears of joy
    u"\U0001F60A",                                  // smiling eyes
    u"\U0001F62E",                                  // open mouth
    u"\U0001F62E\u200D\U0001F4A8",                  // exhaling
    u"\U0001F3F3\uFE0F\u200D\U0001F308",            // rainbow flag
    u"\U0001F636\u200D\U0001F32B\uFE0F",            // face in clouds
    u"\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468",  // couple with heart
    u"\U0001F1FA\U0001F1F8",                        // flag
    u"1\uFE0F\u20E3",                               // keycap
    u"\U0001F44D\U0001F3FD",                        // skin tone
    u"\u2764\uFE0F",                                // red heart
};

// The shown text of a piece and where `cluster` stands in it.
struct Placed {
    std::unique_ptr<QTextLayout> layout;
    std::vector<ColourGlyphCache::Drawn> drawn;
    int at = -1;
    double height = 0;
};

Placed layOutMessage(TranscriptMode mode, const U16String& body, const QString& cluster, ColourGlyphCache* cache)
{
    const std::shared_ptr<const SurfaceText> text =
        test::shownText(mode, u"## 2024-06-01 (Sat)\n9:41 Them: " + body + u"\n");
    const ParagraphIndex index(text->styled().text, mode == TranscriptMode::reading
                                                        ? ParagraphIndex::Breaks::lineFeeds
                                                        : ParagraphIndex::Breaks::allTerminators);
    for (size_t piece = 0; piece < index.size(); ++piece) {
        const UnitRange range = index.range(piece);
        const QString shown = QString::fromUtf16(text->styled().text.data() + range.location, range.length);
        const auto at = static_cast<int>(shown.indexOf(cluster));
        if (at < 0)
            continue;
        Placed placed;
        placed.at = at;
        placed.layout = TranscriptTextView::layOutPiece(text->styled(), *index.pieces(), piece, mode, 600,
                                                        ColorScheme::light, placed.height, true, cache,
                                                        cache != nullptr ? &placed.drawn : nullptr);
        return placed;
    }
    return {};
}

// Every emoji above, in the reading page and the raw text, is one glyph of a colour bitmap font,
// whether Qt lays it out alone or the view stands an ordinary character in for it.
TEST(ColourGlyphCache, EveryEmojiIsOneColourPicture)
{
    OSTREL_SKIP_WITHOUT(hasColourEmoji(), "a colour bitmap emoji font");
    ColourGlyphCache cache;
    for (const TranscriptMode mode : {TranscriptMode::reading, TranscriptMode::raw}) {
        for (const char16_t* emoji : sentEmoji) {
            const QString cluster = QString::fromUtf16(emoji);
            SCOPED_TRACE(testing::Message() << (mode == TranscriptMode::raw ? "raw: " : "reading: ")
                                            << cluster.toStdString());
            const U16String body = u"see " + U16String(emoji) + u" ok";
            const Placed alone = layOutMessage(mode, body, cluster, nullptr);
            ASSERT_TRUE(alone.layout);
            const QList<QGlyphRun> runs = alone.layout->glyphRuns(alone.at, static_cast<int>(cluster.size()));
            ASSERT_EQ(runs.size(), 1) << "the glyphs of one font";
            EXPECT_TRUE(ColourEmoji::isColourBitmapFont(runs.front().rawFont()))
                << runs.front().rawFont().familyName().toStdString();
            EXPECT_EQ(runs.front().glyphIndexes().size(), 1) << "one picture";

            const Placed stood = layOutMessage(mode, body, cluster, &cache);
            ASSERT_TRUE(stood.layout);
            qsizetype glyphs = 0;
            for (const ColourGlyphCache::Drawn& drawn : stood.drawn) {
                EXPECT_TRUE(drawn.bitmaps);
                glyphs += drawn.glyphs.glyphIndexes().size();
            }
            EXPECT_EQ(glyphs, 1) << "one picture drawn over the stand-in";
            EXPECT_EQ(stood.height, alone.height);
        }
    }
}

// An emoji is as large as the emoji font's own metrics make it at the size of the text around
// it, as far as the text's line allows: the next size Qt draws its pictures at would be larger
// than that or reach past the text's ascent or descent. A line that holds one, or only emoji,
// is exactly as tall as a line of text alone.
TEST(ColourGlyphCache, EmojiAreDrawnAtTheSizeOfTheTextAroundThem)
{
    OSTREL_SKIP_WITHOUT(hasColourEmoji(), "a colour bitmap emoji font");
    const QString grin = QString::fromUtf16(u"\U0001F600");
    struct Case {
        const char* name;
        TranscriptMode mode;
        TextRole role;
        double atLeast;  // the height in pixels the emoji reaches
    };
    const Case cases[] = {{"reading page", TranscriptMode::reading, TextRole::body, 16},
                          {"raw text", TranscriptMode::raw, TextRole::syntaxBody, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont text = ReadingStyle::style(c.role).font;
        const QFontMetricsF textMetrics(text);
        // The height the emoji font's metrics give its line at the text's size.
        QFont emojiFamily(QStringLiteral("Noto Color Emoji"));
        emojiFamily.setStyleStrategy(QFont::NoFontMerging);
        const QRawFont tables = QRawFont::fromFont(emojiFamily);
        const QByteArray head = tables.fontTable("head");
        const QByteArray hhea = tables.fontTable("hhea");
        ASSERT_GE(head.size(), 54);
        ASSERT_GE(hhea.size(), 36);
        const double em = qFromBigEndian<quint16>(head.constData() + 18);
        const double tall =
            (qFromBigEndian<qint16>(hhea.constData() + 4) - qFromBigEndian<qint16>(hhea.constData() + 6)) / em;
        const double metricHeight = text.pixelSize() * tall;

        for (const bool standIns : {false, true}) {
            SCOPED_TRACE(standIns ? "stood in" : "laid out by Qt");
            ColourGlyphCache cache;
            ColourGlyphCache* used = standIns ? &cache : nullptr;
            const Placed plain = layOutMessage(c.mode, u"plain words", QStringLiteral("plain"), used);
            const Placed mixed = layOutMessage(c.mode, u"see \U0001F600 ok", grin, used);
            const Placed only = layOutMessage(c.mode, u"\U0001F600\U0001F600", grin, used);
            ASSERT_TRUE(plain.layout && mixed.layout && only.layout);
            EXPECT_EQ(mixed.height, plain.height);
            EXPECT_EQ(only.height, plain.height);
            QRawFont drawnIn;
            if (standIns) {
                ASSERT_EQ(mixed.drawn.size(), 1U);
                drawnIn = mixed.drawn.front().glyphs.rawFont();
            } else {
                const QList<QGlyphRun> runs = mixed.layout->glyphRuns(mixed.at, static_cast<int>(grin.size()));
                ASSERT_EQ(runs.size(), 1);
                drawnIn = runs.front().rawFont();
            }
            const quint32 glyph = drawnIn.glyphIndexesForString(grin).value(0);
            const double height = drawnIn.boundingRect(glyph).height();
            EXPECT_GE(height, c.atLeast);
            EXPECT_LE(height, metricHeight + 0.01);
            // The next size Qt draws the font's pictures at.
            for (int size = static_cast<int>(drawnIn.pixelSize()) + 1;; ++size) {
                emojiFamily.setPixelSize(size);
                const QRawFont larger = QRawFont::fromFont(emojiFamily);
                const QRectF box = larger.boundingRect(larger.glyphIndexesForString(grin).value(0));
                if (box.height() <= height)
                    continue;
                EXPECT_TRUE(box.height() > metricHeight || larger.ascent() > textMetrics.ascent() ||
                            larger.descent() > textMetrics.descent())
                    << "at " << size << " pixels the picture is " << box.height() << " high and still fits";
                break;
            }
        }
    }
}

}  // namespace
}  // namespace ostrel
